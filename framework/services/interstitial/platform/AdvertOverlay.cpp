/*
 * Plays one advert as a chain of one-shot, one-second timers: each tick moves the two counters,
 * decides which button shows and starts the next tick, until the countdown reaches zero and the
 * chain stops. From then on a button press is what ends the overlay. Both presses lead to finish,
 * which takes the overlay off the screen first and then hands the finish state to the answer given
 * at creation.
 */
#include "framework/services/interstitial/platform/AdvertOverlay.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/platform/MainQueueTimer.h"

#include <string>
#include <utility>

namespace qvplatform {

AdvertOverlay::~AdvertOverlay()
{
    // The timer's callback holds a bare this pointer, so it must not fire once the object is gone.
    if (tickTimer) {
        tickTimer->invalidate();
    }
}

AdvertOverlay* AdvertOverlay::create(int videoSeconds, int skipSeconds, Answer answer)
{
    auto* overlay = new AdvertOverlay();
    if (!overlay->initWithSeconds(videoSeconds, skipSeconds, std::move(answer))) {
        delete overlay;
        return nullptr;
    }
    // Nobody owns the result yet: the caller has to add it to a parent before the autorelease pool
    // drains.
    overlay->autorelease();
    return overlay;
}

bool AdvertOverlay::initWithSeconds(int videoSeconds, int skipSeconds, Answer answer)
{
    if (!initOverlay(kite::ktColor4B{10, 12, 20, 255})) {
        return false;
    }
    this->answer = std::move(answer);
    // A zero or negative length becomes one second, so the first tick already brings up Close.
    secondsLeft = videoSeconds > 0 ? videoSeconds : 1;
    this->skipSeconds = skipSeconds;
    const kite::KTSize& size = getContentSize();
    const float panelWidth = size.width * 0.7f;
    const float panelHeight = size.height * 0.6f;
    kite::KTLayerColor* panel = kite::KTLayerColor::create(kite::ktColor4B{60, 90, 140, 255}, panelWidth, panelHeight);
    panel->setPosition(kite::KTPoint((size.width - panelWidth) / 2, (size.height - panelHeight) / 2));
    addChild(panel);
    addLabel(panel, qvutil::Language::getString("T_ADVERT_TITLE"), 24.0f, kite::KTPoint(panelWidth / 2, panelHeight * 0.7f));
    addLabel(panel, qvutil::Language::getString("T_ADVERT_SIMULATED_NOTE"), 10.0f,
             kite::KTPoint(panelWidth / 2, panelHeight * 0.3f));
    const kite::KTPoint corner(size.width * 0.9f, size.height * 0.92f);
    countdown = addLabel(this, std::to_string(secondsLeft), 16.0f, kite::KTPoint(size.width * 0.06f, corner.y));
    skipButton = addButton(this, qvutil::Language::getString("T_ADVERT_SKIP"), 18.0f, corner);
    // Both buttons sit in the same corner, so at most one of them may be visible at a time.
    skipButton->setVisible(false);
    closeButton = addButton(this, qvutil::Language::getString("T_ADVERT_CLOSE"), 18.0f, corner);
    closeButton->setVisible(false);
    scheduleTick();
    return true;
}

void AdvertOverlay::onExit()
{
    if (tickTimer) {
        tickTimer->invalidate();
        tickTimer.reset();
    }
    ServiceOverlay::onExit();
}

kite::KTLabelTTF* AdvertOverlay::getActiveButton() const
{
    if (closeButton->isVisible()) {
        return closeButton;
    }
    return skipButton->isVisible() ? skipButton : nullptr;
}

void AdvertOverlay::scheduleTick()
{
    tickTimer = MainQueueTimer::scheduledTimer(1.0, [this]() { tick(); });
}

void AdvertOverlay::tick()
{
    // With 15 video and 5 skip seconds, the fifth tick shows Skip with 10 on the countdown, and
    // the fifteenth swaps it for Close. A skip time not below the video's length means Skip never
    // appears.
    ++secondsPlayed;
    --secondsLeft;
    if (secondsLeft <= 0) {
        tickTimer.reset();
        countdown->setVisible(false);
        skipButton->setVisible(false);
        closeButton->setVisible(true);
        refreshFocus();
        return;
    }
    countdown->setString(std::to_string(secondsLeft).c_str());
    skipButton->setVisible(secondsPlayed >= skipSeconds);
    refreshFocus();
    scheduleTick();
}

void AdvertOverlay::buttonPressed(kite::KTLabelTTF* button)
{
    finish(button == closeButton ? kFinishCompleted : kFinishSkipped);
}

void AdvertOverlay::finish(int finishState)
{
    // Moved out before anything else, so a second press finds no answer to give.
    Answer done = std::move(answer);
    answer = nullptr;
    // Kept alive until the answer is given: removing it drops the last reference.
    retain();
    removeFromParentAndCleanup(true);
    if (done) {
        done(finishState);
    }
    release();
}

}  // namespace qvplatform
