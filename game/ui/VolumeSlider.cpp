/*
 * A slider for a value from 0 to 1, moved by touch, keyboard, gamepad keys or the left stick.
 * Touches turn an x position into the value, while key and stick events store a direction that
 * update applies frame by frame as long as the slider has focus. Both ways end in placeKnob, which
 * derives the knob position and the fill from currentValue, and then tell the delegate. Letting go
 * is reported separately as a finished drag. A snap slider moved by keys or stick stops only at 0,
 * 0.5 and 1, with snapTimer holding it for a moment between jumps.
 */
#include "game/ui/VolumeSlider.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouchHandler.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTProgressTimer.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/services/input/InputManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/VolumeSliderDelegate.h"

namespace ashvale {

namespace {

constexpr const char* kKnobFrame = "ButtonOpt";

// A name the cache does not know leaves the sprite with its current frame.
void showFrame(kite::KTSprite* sprite, const std::string& name)
{
    if (sprite == nullptr) {
        return;
    }
    if (kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str())) {
        sprite->setDisplayFrame(frame);
    }
}

// The dead zone: stick values strictly between minus and plus this amount count as released.
float stickSensitivity()
{
    return PlayerProfile::sharedInstance()->getGamepadStickSensitivity();
}

} // namespace

VolumeSlider::~VolumeSlider()
{
    kite::ktSetRetained<kite::KTSprite>(bar, nullptr);
    kite::ktSetRetained<kite::KTSprite>(knob, nullptr);
    kite::ktSetRetained<kite::KTSprite>(icon, nullptr);
    kite::ktSetRetained<kite::KTProgressTimer>(fill, nullptr);
}

VolumeSlider* VolumeSlider::createWithValues(float value, const std::string& iconFrameName)
{
    VolumeSlider* slider = new VolumeSlider();
    if (!slider->initWithValues(value, iconFrameName)) {
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

bool VolumeSlider::initWithValues(float value, const std::string& iconName)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    iconFrameName = iconName;
    kite::ktSetRetained(bar, kite::KTSprite::createWithSpriteFrameName("Slider"));
    kite::ktSetRetained(knob, kite::KTSprite::createWithSpriteFrameName(kKnobFrame));
    kite::KTSprite* fillSprite = kite::KTSprite::create("gfx/SliderFill.PNG");
    // Checked before the progress timer is made, since the fill sprite is used below without
    // another check.
    if (bar == nullptr || fillSprite == nullptr || knob == nullptr) {
        return false;
    }
    const kite::KTSize barSize = bar->getContentSize();
    // The node is 1.7 times as high as the bar, which gives touches more room above and below it.
    setContentSize(kite::KTSize(barSize.width, barSize.height * 1.7f));
    bar->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    bar->setPosition(kite::KTPoint(0.0f, getContentSize().height / 2.0f));
    addChild(bar);
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));

    kite::ktSetRetained(fill, kite::KTProgressTimer::create(fillSprite));
    fill->setType(kite::kKTProgressTimerTypeBar);
    // The fill is anchored at its left edge and grows only horizontally.
    fill->setMidpoint(kite::KTPoint(0.0f, 0.5f));
    fill->setBarChangeRate(kite::KTPoint(1.0f, 0.0f));
    fill->setScaleX(0.92f * barSize.width / fillSprite->getContentSize().width);
    fill->setPosition(kite::KTPoint(barSize.width / 2.0f, barSize.height / 2.0f));
    bar->addChild(fill);

    knob->setPosition(kite::KTPoint(barSize.width / 2.0f, barSize.height * 0.4f));
    // The knob is a child of the bar, which starts at x = 0 of the slider, so a touch x in slider
    // space can be used directly as a knob x.
    bar->addChild(knob);
    if (!iconFrameName.empty()) {
        kite::ktSetRetained(icon, kite::KTSprite::createWithSpriteFrameName(iconFrameName.c_str()));
        if (icon != nullptr) {
            const kite::KTSize knobSize = knob->getContentSize();
            icon->setPosition(kite::KTPoint(knobSize.width / 2.0f, knobSize.height / 2.0f));
            knob->addChild(icon);
        }
    }
    // The margins must be set before track is used. A bar 200 wide with a knob 40 wide gives
    // margins of 18 and a track of 164, so a value of 0.5 puts the knob at 100.
    marginLeft = marginRight = knob->getContentSize().width * 0.45f;
    updateCurrentValue(marginLeft + track() * value);
    return true;
}

float VolumeSlider::track() const
{
    return bar->getContentSize().width - marginLeft - marginRight;
}

// The inverse of placeKnob: with the numbers above, x = 59 gives (59 - 18) / 164 = 0.25. Positions
// past the ends clamp to 0 or 1, and a bar with no room for travel gives 0 instead of a division
// by zero.
void VolumeSlider::updateCurrentValue(float x)
{
    const float travel = track();
    currentValue = travel > 0.0f ? std::clamp((x - marginLeft) / travel, 0.0f, 1.0f) : 0.0f;
    placeKnob();
}

void VolumeSlider::placeKnob()
{
    knob->setPositionX(marginLeft + track() * currentValue);
    fill->setPercentage(currentValue * 100.0f);
}

// Does not notify the delegate. Going through the x position gives the value the same clamping as
// a touch.
void VolumeSlider::setCurrentValue(float value)
{
    updateCurrentValue(marginLeft + track() * value);
}

void VolumeSlider::onEnter()
{
    MenuButton::onEnter();
    scheduleUpdate();
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
}

void VolumeSlider::onExit()
{
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    unscheduleUpdate();
    MenuButton::onExit();
}

void VolumeSlider::notifyValueChanged()
{
    if (sliderDelegate != nullptr) {
        sliderDelegate->onValueChanged(this);
    }
}

void VolumeSlider::notifyFinishedDrag()
{
    if (sliderDelegate != nullptr) {
        sliderDelegate->onFinishedDrag(this);
    }
}

// Writes *x only when it returns true. The padding on both sides lets a finger slightly past an
// end still reach 0 or 1.
bool VolumeSlider::touchX(kite::KTTouch* touch, float* x, bool checkHeight)
{
    kite::KTPoint location = kite::KTDirector::sharedDirector()->convertToGL(touch->getLocationInView());
    location = convertToNodeSpace(location);
    const kite::KTSize& size = getContentSize();
    if (location.x < -touchPadding || location.x > size.width + touchPadding) {
        return false;
    }
    if (checkHeight && (location.y < 0.0f || location.y > size.height)) {
        return false;
    }
    *x = location.x;
    return true;
}

void VolumeSlider::stealTouch(kite::KTTouch* touch)
{
    // Handlers that already hold the touch (a scroll layer above that claims without
    // swallowing) hear it cancelled; from now on the touch is the slider's alone.
    kite::KTTouchDispatcher* dispatcher = kite::KTDirector::sharedDirector()->getTouchDispatcher();
    kite::KTSet* single = kite::KTSet::create();
    single->addObject(touch);
    dispatcher->touchesCancelled(single, nullptr);
    // The cast relies on the slider being registered as a targeted delegate.
    auto* handler = static_cast<kite::KTTargetedTouchHandler*>(dispatcher->findHandler(this));
    if (handler != nullptr && !handler->getClaimedTouches()->containsObject(touch)) {
        handler->getClaimedTouches()->addObject(touch);
    }
}

// Without withIcon the icon keeps the frame it has, as when the highlight starts.
void VolumeSlider::showKnob(const char* suffix, bool withIcon)
{
    showFrame(knob, std::string(kKnobFrame) + suffix);
    if (withIcon && icon != nullptr) {
        showFrame(icon, iconFrameName + suffix);
    }
}

bool VolumeSlider::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent*)
{
    float x = 0.0f;
    if (!isVisible() || !touchX(touch, &x, true)) {
        return false;
    }
    // Done only after the hit test, so a touch that misses the slider stays with its other
    // handlers.
    stealTouch(touch);
    updateCurrentValue(x);
    notifyValueChanged();
    showKnob("Pressed", true);
    return true;
}

void VolumeSlider::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent*)
{
    float x = 0.0f;
    // The height is ignored during a drag, so the finger may drift up or down; beyond the side
    // padding the last value stays.
    if (touchX(touch, &x, false)) {
        updateCurrentValue(x);
        notifyValueChanged();
    }
}

void VolumeSlider::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    notifyFinishedDrag();
    showKnob("", true);
}

// A cancelled touch keeps the value reached and reports the drag as finished.
void VolumeSlider::ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event)
{
    ktTouchEnded(touch, event);
}

void VolumeSlider::highlightStart()
{
    showKnob("Select", false);
    isHighlighted = true;
}

void VolumeSlider::highlightEnd()
{
    showKnob("", true);
    isHighlighted = false;
}

void VolumeSlider::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    if (!getHasFocus()) {
        return;
    }
    // Compared below so that a repeated press in the same direction, or a press of another key,
    // makes no extra step.
    const float former = stickDirection;
    if (key == qvutil::InputTypes::KEY_DPAD_LEFT) {
        stickDirection = -1.0f;
    } else if (key == qvutil::InputTypes::KEY_DPAD_RIGHT) {
        stickDirection = 1.0f;
    }
    // A key's tap may end before the next frame: its press moves the knob a step at once.
    if (stickDirection != former && ControlHandler::isKeyboardKey()) {
        stepByKey(stickDirection);
    }
}

// On a snap slider a step goes to the next stop: 0.3 becomes 0.5 to the right and 0 to the left.
// The timer then keeps update from moving on at once while the key is held.
void VolumeSlider::stepByKey(float direction)
{
    if (isSnapSlider) {
        currentValue = direction > 0.0f ? (currentValue < 0.5f ? 0.5f : 1.0f) : (currentValue > 0.5f ? 0.5f : 0.0f);
        snapTimer = kSnapRest;
    } else {
        currentValue = std::clamp(currentValue + direction * keyStep, 0.0f, 1.0f);
    }
    placeKnob();
    notifyValueChanged();
}

void VolumeSlider::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    if (!getHasFocus()) {
        return;
    }
    if (key == qvutil::InputTypes::KEY_DPAD_LEFT || key == qvutil::InputTypes::KEY_DPAD_RIGHT) {
        stickDirection = 0.0f;
        notifyFinishedDrag();
    }
}

// The value is stored even inside the dead zone, where update ignores it and the drag is reported
// as finished.
void VolumeSlider::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes axis,
                                        float value, float)
{
    if (!getHasFocus() || axis != qvutil::InputTypes::AXIS_LEFT_X) {
        return;
    }
    stickDirection = value;
    const float sensitivity = stickSensitivity();
    if (value > -sensitivity && value < sensitivity) {
        notifyFinishedDrag();
    }
}

void VolumeSlider::update(float dt)
{
    // The timer runs only from 0 up to below 1; other values become -1, meaning no rest, so a rest
    // has to be shorter than one second.
    if (snapTimer >= 0.0f && snapTimer < 1.0f) {
        snapTimer -= dt;
    } else {
        snapTimer = -1.0f;
    }
    if (!getHasFocus()) {
        // Cleared so that a direction held when focus was lost does not go on when it returns.
        stickDirection = 0.0f;
        return;
    }
    const float sensitivity = stickSensitivity();
    if (stickDirection > -sensitivity && stickDirection < sensitivity) {
        return;
    }
    if (snapTimer > 0.0f) {
        if (!isSnapSlider) {
            currentValue += stickDirection * kStickSpeed * dt;
        }
    } else {
        // Scaled by dt and by the tilt, so the speed does not depend on the frame rate and half a
        // tilt moves half as fast.
        currentValue += stickDirection * kStickSpeed * dt;
        // A snap slider jumps between 0, 0.5 and 1 and rests a moment after each jump.
        if (isSnapSlider && stickDirection >= sensitivity) {
            // The small step above carries the value just past its stop, which decides the jump:
            // from 0.5 it rises above 0.5 and becomes 1, from 0 it becomes 0.5.
            if (currentValue > 0.5f) {
                currentValue = 1.0f;
                snapTimer = 0.25f;
            } else if (currentValue > 0.0f) {
                currentValue = 0.5f;
                snapTimer = 0.25f;
            }
        } else if (isSnapSlider) {
            // The mirror case: from 1 the value drops just below 1 and becomes 0.5, and from 0.5
            // it becomes 0 with the longer rest.
            if (currentValue < 0.5f) {
                currentValue = 0.0f;
                snapTimer = 0.5f;
            } else if (currentValue < 1.0f) {
                currentValue = 0.5f;
                snapTimer = 0.25f;
            }
        }
    }
    // A step at either end can overshoot, so the value is brought back before it is shown and
    // reported.
    currentValue = std::clamp(currentValue, 0.0f, 1.0f);
    placeKnob();
    notifyValueChanged();
}

void VolumeSlider::setColor(const kite::ktColor3B&) {}

const kite::ktColor3B& VolumeSlider::getColor()
{
    // Static because the method returns a reference, which must outlive the call.
    static const kite::ktColor3B white = kite::ktWHITE;
    return white;
}

const kite::ktColor3B& VolumeSlider::getDisplayedColor()
{
    return getColor();
}

uint8_t VolumeSlider::getOpacity()
{
    // The bar can speak for the whole slider, since setOpacity gives its parts the same value.
    return bar->getOpacity();
}

uint8_t VolumeSlider::getDisplayedOpacity()
{
    return getOpacity();
}

void VolumeSlider::setOpacity(uint8_t opacity)
{
    bar->setOpacity(opacity);
    knob->setOpacity(opacity);
    if (icon != nullptr) {
        icon->setOpacity(opacity);
    }
    fill->getSprite()->setOpacity(opacity);
}

} // namespace ashvale
