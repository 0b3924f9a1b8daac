#include "framework/services/interstitial/platform/AdvertOverlay.h"

#include "engine/base/KTTouch.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/platform/MainQueueTimer.h"

#include <string>
#include <utility>

namespace qvplatform {

namespace {

kite::KTLabelTTF* addLabel(kite::KTNode* parent, const std::string& text, float size, float x, float y)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), AdvertOverlay::kFontName, size);
    label->setPosition(kite::KTPoint(x, y));
    parent->addChild(label);
    return label;
}

}  // namespace

AdvertOverlay::~AdvertOverlay()
{
    if (tickTimer) {
        tickTimer->invalidate();
    }
}

AdvertOverlay* AdvertOverlay::create(const std::string& placementId, int videoSeconds, int skipSeconds, Answer answer)
{
    auto* overlay = new AdvertOverlay();
    if (!overlay->initWithPlacement(placementId, videoSeconds, skipSeconds, std::move(answer))) {
        delete overlay;
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool AdvertOverlay::initWithPlacement(const std::string& placementId, int videoSeconds, int skipSeconds,
                                      Answer answer)
{
    if (!initWithColor(kite::ktColor4B{10, 12, 20, 255})) {
        return false;
    }
    this->answer = std::move(answer);
    secondsLeft = videoSeconds > 0 ? videoSeconds : 1;
    this->skipSeconds = skipSeconds;
    const kite::KTSize& size = getContentSize();
    const float panelWidth = size.width * 0.7f;
    const float panelHeight = size.height * 0.6f;
    kite::KTLayerColor* panel = kite::KTLayerColor::create(kite::ktColor4B{60, 90, 140, 255}, panelWidth, panelHeight);
    panel->setPosition(kite::KTPoint((size.width - panelWidth) / 2, (size.height - panelHeight) / 2));
    addChild(panel);
    addLabel(panel, "Advertisement", 24.0f, panelWidth / 2, panelHeight * 0.7f);
    addLabel(panel, placementId, 14.0f, panelWidth / 2, panelHeight * 0.5f);
    addLabel(panel, kNote, 10.0f, panelWidth / 2, panelHeight * 0.3f);
    countdown = addLabel(this, std::to_string(secondsLeft), 16.0f, size.width * 0.06f, size.height * 0.92f);
    skipButton = addLabel(this, "Skip", 18.0f, size.width * 0.9f, size.height * 0.92f);
    skipButton->setVisible(false);
    closeButton = addLabel(this, "Close", 18.0f, size.width * 0.9f, size.height * 0.92f);
    closeButton->setVisible(false);
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    scheduleTick();
    return true;
}

void AdvertOverlay::onExit()
{
    if (tickTimer) {
        tickTimer->invalidate();
        tickTimer.reset();
    }
    KTLayerColor::onExit();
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
    ++secondsPlayed;
    --secondsLeft;
    if (secondsLeft <= 0) {
        tickTimer.reset();
        countdown->setVisible(false);
        skipButton->setVisible(false);
        closeButton->setVisible(true);
        return;
    }
    countdown->setString(std::to_string(secondsLeft).c_str());
    skipButton->setVisible(secondsPlayed >= skipSeconds);
    scheduleTick();
}

bool AdvertOverlay::ktTouchBegan(kite::KTTouch* /*touch*/, kite::KTEvent* /*event*/)
{
    // Modal: the game hears nothing while the advert plays.
    return true;
}

void AdvertOverlay::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    kite::KTLabelTTF* button = getActiveButton();
    if (button == nullptr || !button->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) {
        return;
    }
    finish(button == closeButton ? kFinishCompleted : kFinishSkipped);
}

void AdvertOverlay::finish(int finishState)
{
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
