/*
 * Swaps one sprite between a default, a hover and a selected frame as button events arrive. Press
 * and highlight events change the frame at once, while a click leaves it showing and schedules a
 * delayed return to the default. That one timer is shared state, so the handlers that show a new
 * frame cancel it first. initFrames() must run before any event, since it creates the sprite and
 * the frames.
 */
#include "game/ui/SpriteFrameSwapComponent.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "game/ui/ButtonFrames.h"

namespace ashvale {

namespace {
constexpr float kResetDelay = 0.25f;
} // namespace

SpriteFrameSwapComponent::~SpriteFrameSwapComponent()
{
    // Cancelled before the releases, so that no reset can reach a sprite or frame already given
    // up.
    cancelReset();
    kite::ktReleaseAndNull(sprite);
    kite::ktReleaseAndNull(defaultFrame);
    kite::ktReleaseAndNull(hooverFrame);
    kite::ktReleaseAndNull(selectedFrame);
}

void SpriteFrameSwapComponent::initFrames(const char* defaultName, const char* hooverName, const char* selectedName)
{
    defaultFrame = ButtonFrames::retainedFrameByName(defaultName);
    hooverFrame = ButtonFrames::retainedFrameByName(hooverName);
    selectedFrame = ButtonFrames::retainedFrameByName(selectedName);
    sprite = ButtonFrames::spriteWithFrame(defaultFrame);
    // This reference is the component's own and is released in the destructor, whether or not a
    // parent also holds the sprite.
    sprite->retain();
}

void SpriteFrameSwapComponent::show(kite::KTSpriteFrame* frame)
{
    ButtonFrames::show(sprite, frame);
}

void SpriteFrameSwapComponent::cancelReset()
{
    // A component may be destroyed when the scheduler is no longer available; there is then
    // nothing to cancel.
    if (kite::KTDirector::isSchedulerAvailable()) {
        kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            static_cast<kite::SEL_SCHEDULE>(&SpriteFrameSwapComponent::resetFrame), this);
    }
}

void SpriteFrameSwapComponent::scheduleReset()
{
    // Restarts the delay: clicks at 0 and 0.2 seconds give one reset at about 0.45.
    cancelReset();
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&SpriteFrameSwapComponent::resetFrame), this, kResetDelay, false);
}

void SpriteFrameSwapComponent::resetFrame(float)
{
    // Makes the reset run once per click, as scheduleReset() sets no limit on repeats.
    cancelReset();
    show(defaultFrame);
}

// The names cross over: gaining focus shows the hover frame, while onHoover() shows the selected
// one.
void SpriteFrameSwapComponent::onFocusGained()
{
    cancelReset();
    show(hooverFrame);
}

void SpriteFrameSwapComponent::onHoover()
{
    cancelReset();
    show(selectedFrame);
}

void SpriteFrameSwapComponent::onFocusLost(bool clicked)
{
    // After a click the current frame stays, and the timer from onClicked() restores the default.
    if (!clicked) {
        show(defaultFrame);
    }
}

void SpriteFrameSwapComponent::onClicked()
{
    scheduleReset();
}

void SpriteFrameSwapComponent::setColor(const kite::ktColor3B& color)
{
    if (sprite != nullptr) {
        sprite->setColor(color);
    }
}

const kite::ktColor3B& SpriteFrameSwapComponent::getColor()
{
    // Static because the method returns a reference, which must outlive the call.
    static const kite::ktColor3B white = kite::ktWHITE;
    return sprite != nullptr ? sprite->getColor() : white;
}

void SpriteFrameSwapComponent::setOpacity(uint8_t opacity)
{
    if (sprite != nullptr) {
        sprite->setOpacity(opacity);
    }
}

uint8_t SpriteFrameSwapComponent::getOpacity()
{
    // Without a sprite this reports fully opaque, whereas getVisible() reports false.
    return sprite != nullptr ? sprite->getOpacity() : 255;
}

void SpriteFrameSwapComponent::setVisible(bool visible)
{
    if (sprite != nullptr) {
        sprite->setVisible(visible);
    }
}

bool SpriteFrameSwapComponent::getVisible() const
{
    return sprite != nullptr && sprite->isVisible();
}

} // namespace ashvale
