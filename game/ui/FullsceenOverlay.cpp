/*
 * Covers the screen with a layer that turns touches, pad buttons and the back key into up to three
 * callbacks on one target. The static creators pass a new overlay and the result of its init to a
 * shared helper, which autoreleases or deletes it. Between onEnter and onExit the overlay listens
 * to the input manager itself and holds the game's controller manager switched off. A press
 * reports focus gained, and its release reports the click followed by focus lost, unless an action
 * such as a fade is running on the overlay.
 */
#include "game/ui/FullsceenOverlay.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/render/KTSprite.h"
#include "framework/services/input/InputManager.h"
#include "game/core/ControllerManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/ui/MenuBackdrop.h"

namespace ashvale {

FullsceenOverlay* FullsceenOverlay::created(FullsceenOverlay* overlay, bool initialised)
{
    // The init call is an argument of this helper, so it has already run; a half-built overlay was
    // not autoreleased yet and is deleted directly.
    if (!initialised) {
        delete overlay;
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

FullsceenOverlay* FullsceenOverlay::overlayWithColor(const kite::ktColor4B& colour, kite::KTObject* target,
                                                     kite::SEL_CallFunc clicked, kite::SEL_CallFunc focusGained,
                                                     kite::SEL_CallFunc focusLost)
{
    auto* overlay = new FullsceenOverlay();
    return created(overlay, overlay->initOverlayWithColor(colour, target, clicked, focusGained, focusLost));
}

FullsceenOverlay* FullsceenOverlay::overlayWithMenuBackground(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                                              kite::SEL_CallFunc focusGained,
                                                              kite::SEL_CallFunc focusLost)
{
    auto* overlay = new FullsceenOverlay();
    return created(overlay, overlay->initOverlayWithMenuBackground(target, clicked, focusGained, focusLost));
}

bool FullsceenOverlay::initOverlayWithMenuBackground(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                                     kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost)
{
    // The plain colour init comes first, because the backdrop is painted into this layer as
    // children and needs it set up.
    if (!initOverlayWithColor(kite::ktColor4B{0, 0, 0, 255}, target, clicked, focusGained, focusLost)) {
        return false;
    }
    MenuBackdrop::paint(this, true, PlayerProfile::sharedInstance()->hasAds() ? 2 : 1, true, true);
    // The menu draws its sky over whatever lies below (a destination factor of zero); the overlay
    // fades in and out over the match, so here the sky blends as every other sprite does.
    kite::KTArray* children = getChildren();
    // The child array can be null when nothing was added, so it is tested before its count is
    // read. The loop looks at direct children and skips those that are not sprites.
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* sprite = dynamic_cast<kite::KTSprite*>(children->objectAtIndex(i));
        if (sprite != nullptr && sprite->getBlendFunc().dst == 0) {
            sprite->updateBlendFunc();
        }
    }
    return true;
}

bool FullsceenOverlay::initOverlayWithColor(const kite::ktColor4B& colour, kite::KTObject* target,
                                            kite::SEL_CallFunc clicked, kite::SEL_CallFunc focusGained,
                                            kite::SEL_CallFunc focusLost)
{
    if (!initWithColor(colour)) {
        return false;
    }
    // The target is stored without being retained, so it has to outlive the time in which the
    // overlay can still report to it.
    callbackTarget = target;
    clickedCallback = clicked;
    focusGainedCallback = focusGained;
    focusLostCallback = focusLost;
    setTouchEnabled(true);
    return true;
}

void FullsceenOverlay::call(kite::SEL_CallFunc callback)
{
    // Any of the callbacks may be null, and so may the target; the report is then dropped
    // silently.
    if (callbackTarget != nullptr && callback != nullptr) {
        (callbackTarget->*callback)();
    }
}

void FullsceenOverlay::click()
{
    // The overlay's members are read again after the clicked callback returns, so that callback
    // may start a fade or a removal but must leave the object alive until this method ends.
    call(clickedCallback);
    call(focusLostCallback);
}

bool FullsceenOverlay::handleBackKey()
{
    // Reports the click without focus lost, since no press came before it that reported focus
    // gained. With touches off or an action running the key does nothing, yet it still counts as
    // handled.
    if (isTouchEnabled() && numberOfRunningActions() == 0) {
        call(clickedCallback);
    }
    return true;
}

void FullsceenOverlay::onEnter()
{
    KTLayerColor::onEnter();
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    if (ControllerManager* controllers = ControllerManager::sharedInstance()) {
        // A shared flag that outlives this overlay: onExit has to run to set it back, or the
        // controller manager stays switched off.
        controllers->inputEnabled = false;
    }
}

void FullsceenOverlay::onExit()
{
    // The empty identifier must match the one given to addDelegate in onEnter, so that the same
    // registration is removed.
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    if (ControllerManager* controllers = ControllerManager::sharedInstance()) {
        controllers->inputEnabled = true;
    }
    KTLayerColor::onExit();
}

// The delegate interface delivers these events too; the overlay reacts to touches and buttons and
// lets devices, pause and axes pass without effect.
void FullsceenOverlay::onDeviceConnected(const std::string&, qvutil::InputDevice*) {}

void FullsceenOverlay::onDeviceDisconnected(const std::string&, qvutil::InputDevice*) {}

void FullsceenOverlay::onPausePressed(const std::string&, qvutil::InputDevice*) {}

void FullsceenOverlay::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                                            float)
{
}

void FullsceenOverlay::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*,
                                              qvutil::InputTypes::KeyCodes key)
{
    // The direction keys, codes 1 to 4, have nowhere to move the focus here: code 3 is ignored,
    // while code 5 reports focus gained.
    if (!isDirection(key)) {
        call(focusGainedCallback);
    }
}

void FullsceenOverlay::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*,
                                               qvutil::InputTypes::KeyCodes key)
{
    if (!isDirection(key) && numberOfRunningActions() == 0) {
        click();
    }
}

void FullsceenOverlay::registerWithTouchDispatcher()
{
    // Lower priorities are asked first, so -500 comes ahead of ordinary menu buttons. The last
    // argument swallows a claimed touch, which keeps it from delegates further down.
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool FullsceenOverlay::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    call(focusGainedCallback);
    // Claiming the touch is what brings the matching ktTouchEnded; there is no hit test, because
    // the layer takes touches anywhere.
    return true;
}

void FullsceenOverlay::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    // A tap that ends during a fade does not count.
    if (numberOfRunningActions() == 0) {
        click();
    }
}

void FullsceenOverlay::setOpacity(uint8_t opacity)
{
    KTLayerColor::setOpacity(opacity);
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        kite::KTNode* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        // A child that takes no opacity is passed over, but its own children are still searched
        // below. Nodes deeper than grandchildren keep their opacity.
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
            rgba->setOpacity(opacity);
        }
        kite::KTArray* grandchildren = child->getChildren();
        for (unsigned int j = 0; grandchildren != nullptr && j < grandchildren->count(); ++j) {
            if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(grandchildren->objectAtIndex(j))) {
                rgba->setOpacity(opacity);
            }
        }
    }
}

} // namespace ashvale
