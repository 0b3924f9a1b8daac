/*
 * Turns touches and focus changes into calls on a list of components and on the owner's optional
 * callbacks. A touch that begins on an enabled button gives it focus; leaving the area takes the
 * focus away, and lifting the finger inside clicks first and drops the focus afterwards. Focus set
 * from outside through setHasFocus takes the highlight route instead, which reaches components as
 * a hover. Both routes share hasFocus, which decides whether later touch events do anything. The
 * button is a touch delegate only between onEnter and onExit, and it destroys the components it
 * still holds when it dies.
 */
#include "game/ui/MenuButton.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTLog.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/ButtonComponent.h"
#include "game/ui/SoundComponent.h"

namespace ashvale {

MenuButton::MenuButton() = default;

MenuButton::~MenuButton()
{
    if (!hintKey.empty()) {
        ButtonHint::sharedInstance()->forget(this);
    }
    removeAllButtonComponents();
}

void MenuButton::setHintKey(const std::string& key)
{
    hintKey = key;
    // A key set before the button is running needs no call here, because onEnter starts the
    // watching then.
    if (!hintKey.empty() && isRunning()) {
        ButtonHint::sharedInstance()->watch(this);
    }
}

void MenuButton::trace()
{
    if (debugTrace == 1) {
        kite::KTLog("test");
    }
}

void MenuButton::call(SEL_MenuButton callback)
{
    // Every owner callback passes through here, so a button without a target, or with only some
    // callbacks registered, simply skips the rest.
    if (target != nullptr && callback != nullptr) {
        (target->*callback)(this);
    }
}

bool MenuButton::getIsEnabled()
{
    trace();
    return isEnabled;
}

void MenuButton::setIsEnabled(bool enabled)
{
    trace();
    isEnabled = enabled;
}

void MenuButton::setIgnoresBlockedUI(bool ignores)
{
    trace();
    ignoresBlockedUI = ignores;
}

void MenuButton::registerOnFocusCallbacks(SEL_MenuButton focusGained, SEL_MenuButton focusLost)
{
    focusGainedCallback = focusGained;
    focusLostCallback = focusLost;
}

void MenuButton::registerOnPressReleasCallbacks(SEL_MenuButton press, SEL_MenuButton release)
{
    pressCallback = press;
    releaseCallback = release;
}

void MenuButton::onPressCall()
{
    call(pressCallback);
}

void MenuButton::onReleaseCall()
{
    call(releaseCallback);
}

void MenuButton::onEnter()
{
    trace();
    KTNodeRGBA::onEnter();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority, true);
    if (!hintKey.empty()) {
        ButtonHint::sharedInstance()->watch(this);
    }
}

void MenuButton::onExit()
{
    trace();
    KTNodeRGBA::onExit();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    if (!hintKey.empty()) {
        ButtonHint::sharedInstance()->forget(this);
    }
}

// The blocked-UI and visibility tests run on every call, not just at the start of a touch. If the
// UI becomes blocked or the button is hidden during a press, the next move or the release counts
// as outside and no click follows.
bool MenuButton::isTouchForMe(kite::KTTouch* touch)
{
    if (Utility::isUIBlocked() && !ignoresBlockedUI) {
        return false;
    }
    if (!isVisible()) {
        return false;
    }
    kite::KTPoint location = kite::KTDirector::sharedDirector()->convertToGL(touch->getLocationInView());
    location = convertToNodeSpace(location);
    const float margin = static_cast<float>(additionalClickArea);
    const kite::KTSize& size = getContentSize();
    // The margin widens the area on all four sides: with a margin of 10, a button of 100 by 40
    // accepts x from -10 to 110 and y from -10 to 50.
    kite::KTRect area(-margin, -margin, size.width + 2 * margin, size.height + 2 * margin);
    return area.containsPoint(location);
}

bool MenuButton::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent*)
{
    trace();
    if (!isTouchForMe(touch)) {
        return false;
    }
    trace();
    // A disabled button still claims the touch, so nothing behind it receives it.
    if (isEnabled) {
        onFocusGained();
        call(pressCallback);
    }
    return true;
}

void MenuButton::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent*)
{
    // Losing focus here ends the press: sliding back in does not restore it, and ktTouchEnded then
    // returns early, so neither the click nor a second release callback follows.
    if (hasFocus && !isTouchForMe(touch)) {
        onFocusLost(false);
        call(releaseCallback);
    }
}

void MenuButton::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent*)
{
    if (!hasFocus) {
        return;
    }
    const bool inside = isTouchForMe(touch);
    if (inside) {
        // The click goes out while hasFocus is still true; the focus loss comes after it and tells
        // the components whether a click took place.
        onClicked();
    }
    onFocusLost(inside);
    call(releaseCallback);
}

void MenuButton::ktTouchCancelled(kite::KTTouch*, kite::KTEvent*)
{
    if (hasFocus) {
        onFocusLost(false);
    }
}

void MenuButton::onClicked()
{
    // A click callback may close the popup holding this button and so release it: the button
    // stays alive until its own walk is over.
    retain();
    // Components are walked by index: a click callback may add components to this button.
    for (size_t i = 0; i < buttonComponents.size(); ++i) {
        // Priorities split the walk around the owner's callback: components at 0 or below run
        // before it, those at 1 or above after it.
        if (buttonComponents[i]->getPriority() < 1) {
            buttonComponents[i]->onClicked();
        }
    }
    call(clickCallback);
    for (size_t i = 0; i < buttonComponents.size(); ++i) {
        if (buttonComponents[i]->getPriority() > 0) {
            buttonComponents[i]->onClicked();
        }
    }
    release();
}

// hasFocus changes only after the components and the owner have been told, so during these calls
// it still holds its earlier value. The range loop also requires that onFocusGained leaves the
// component list alone.
void MenuButton::onFocusGained()
{
    for (ButtonComponent* component : buttonComponents) {
        component->onFocusGained();
    }
    call(focusGainedCallback);
    hasFocus = true;
}

void MenuButton::onFocusLost(bool clicked)
{
    for (ButtonComponent* component : buttonComponents) {
        component->onFocusLost(clicked);
    }
    call(focusLostCallback);
    hasFocus = false;
}

// Components get a hover instead of a focus gain, but the owner gets the same callback as for a
// touch. hasFocus is left to setHasFocus.
void MenuButton::highlightStart()
{
    for (ButtonComponent* component : buttonComponents) {
        component->onHoover();
    }
    call(focusGainedCallback);
    isHighlighted = true;
}

void MenuButton::highlightEnd()
{
    onFocusLost(false);
    isHighlighted = false;
}

void MenuButton::setHasFocus(bool focus)
{
    // Asking for the current state does nothing, so the callbacks and the hint are not repeated.
    if (focus == hasFocus) {
        return;
    }
    // A button already highlighted through highlightStart is not announced a second time; it only
    // gains hasFocus below.
    if (focus && !isHighlighted) {
        highlightStart();
    }
    if (!focus) {
        highlightEnd();
    }
    hasFocus = focus;
    // What an icon does is said where the focus stands.
    if (!hintKey.empty()) {
        if (focus) {
            ButtonHint::sharedInstance()->show(this, true);
        } else {
            ButtonHint::sharedInstance()->hide(this);
        }
    }
}

void MenuButton::onUpdateController(bool connected)
{
    for (ButtonComponent* component : buttonComponents) {
        component->onUpdateController(connected);
    }
}

// The first controller component in list order that is always shown, or any controller component
// while the button has focus, supplies the key. 0 means that no key applies at the moment.
int MenuButton::getButtonKeycode()
{
    for (ButtonComponent* component : buttonComponents) {
        auto* controller = dynamic_cast<ControllerButtonComponent*>(component);
        if (controller != nullptr && (controller->getAlwaysShown() || hasFocus)) {
            return controller->getKeyCode();
        }
    }
    return 0;
}

// The button takes over the caller's ownership without adding a reference. onAdded runs when the
// component is already in the list but not yet sorted, and the stable sort keeps components that
// compare equal in the order they were added.
void MenuButton::addButtonComponent(ButtonComponent* component)
{
    buttonComponents.push_back(component);
    component->onAdded();
    std::stable_sort(buttonComponents.begin(), buttonComponents.end(),
                     [](const ButtonComponent* a, const ButtonComponent* b) { return *a < *b; });
}

void MenuButton::addButtonComponent(ButtonComponent* component, int tag)
{
    component->setTag(tag);
    addButtonComponent(component);
}

ButtonComponent* MenuButton::getButtonComponentByTag(int tag) const
{
    for (ButtonComponent* component : buttonComponents) {
        if (component->getTag() == tag) {
            return component;
        }
    }
    return nullptr;
}

// Unlike the other removals, this one does not destroy the component, so ownership goes back to
// the caller. onRemoved must not change the list, since the iterator found before it is used for
// the erase. An unknown component is ignored.
void MenuButton::removeBehaveComponent(ButtonComponent* component)
{
    auto found = std::find(buttonComponents.begin(), buttonComponents.end(), component);
    if (found == buttonComponents.end()) {
        return;
    }
    component->onRemoved();
    buttonComponents.erase(found);
}

void MenuButton::removeSoundButtonComponents()
{
    // The stable partition moves sound components to the back and keeps the others in their sorted
    // order. They are copied out and erased before being destroyed, so the list never holds a dead
    // pointer.
    auto sounds = std::stable_partition(buttonComponents.begin(), buttonComponents.end(), [](ButtonComponent* c) {
        return dynamic_cast<SoundComponent*>(c) == nullptr;
    });
    std::vector<ButtonComponent*> removed(sounds, buttonComponents.end());
    buttonComponents.erase(sounds, buttonComponents.end());
    for (ButtonComponent* component : removed) {
        destroyComponent(component);
    }
}

void MenuButton::destroyComponent(ButtonComponent* component)
{
    // Reference-counted components must be released, as others may still hold them; plain ones
    // belong to the button alone and are deleted.
    if (auto* object = dynamic_cast<kite::KTObject*>(component)) {
        object->release();
    } else {
        delete component;
    }
}

void MenuButton::removeAllButtonComponents()
{
    std::vector<ButtonComponent*> removed;
    // The swap empties the member list first, so code called from onRemoved finds no components on
    // the button and cannot disturb this loop.
    removed.swap(buttonComponents);
    for (ButtonComponent* component : removed) {
        component->onRemoved();
        destroyComponent(component);
    }
}

} // namespace ashvale
