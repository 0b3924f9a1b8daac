/*
 * Moves the focus among registered buttons and runs key callbacks and clicks for pad, stick and
 * keyboard. After onStart, pad keys arrive through the input manager, while update polls the
 * stick. Keyboard keys are translated by onKeyboardKey and handed by sendPadKey to the same press
 * and release methods. A press moves the focus and runs press callbacks; the click comes with the
 * release. While neither a controller nor the keyboard may show the focus, setSelection parks its
 * button in pendingSelection, to be taken over once it may.
 */
#include "game/ui/ControlHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "framework/services/input/InputManager.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/core/KeyboardPadKeys.h"
#include "game/ui/ControlHandlerCallback.h"
#include "game/ui/ControlWatcherComponent.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

namespace InputTypes = qvutil::InputTypes;

namespace {

const GameEvent kControllerConnected = 98;
const GameEvent kControllerDisconnected = 99;

// A connected controller shows the focus, and so does the keyboard once it has moved it.
bool focusCanShow()
{
    ControllerManager* manager = ControllerManager::sharedInstance();
    return manager != nullptr && (manager->connected || manager->keyboardFocus);
}

bool isInputEnabled()
{
    ControllerManager* manager = ControllerManager::sharedInstance();
    return manager != nullptr && manager->inputEnabled;
}

// Relies on the four d-pad codes being consecutive, with up the lowest and right the highest.
bool isDirection(int32_t key)
{
    return key >= InputTypes::KEY_DPAD_UP && key <= InputTypes::KEY_DPAD_RIGHT;
}

void deleteCallbacks(std::vector<ControlHandlerCallback*>& callbacks)
{
    for (ControlHandlerCallback* callback : callbacks) {
        delete callback;
    }
    // Emptying the list drops the deleted pointers, so a second clearAll finds nothing to delete.
    callbacks.clear();
}

// Keys whose press only showed the focus: their release means nothing either.
std::vector<int32_t>& swallowedKeys()
{
    // One list serves all handlers. It holds pad keys rather than keyboard codes, so Return and
    // the keypad's Enter count as the same key.
    static std::vector<int32_t> keys;
    return keys;
}

// Both Enter keys act as the pad's A button. Keys answered with KEY_NONE are left alone by
// onKeyboardKey.
InputTypes::KeyCodes padKeyOf(kite::ktKeypadCode code)
{
    switch (code) {
    case kite::kKTKeyUp:
        return InputTypes::KEY_DPAD_UP;
    case kite::kKTKeyDown:
        return InputTypes::KEY_DPAD_DOWN;
    case kite::kKTKeyLeft:
        return InputTypes::KEY_DPAD_LEFT;
    case kite::kKTKeyRight:
        return InputTypes::KEY_DPAD_RIGHT;
    case kite::kKTKeyReturn:
    case kite::kKTKeyPadEnter:
        return InputTypes::KEY_BUTTON_A;
    default:
        return InputTypes::KEY_NONE;
    }
}

// Hands the keyboard's keys to the handlers; one for the whole process, registered with the
// director's keypad dispatcher by the first handler that starts under it.
class KeyboardKeys : public kite::KTObject, public kite::KTKeypadDelegate {
public:
    void ktKeyDown(kite::ktKeypadCode code) override { ControlHandler::onKeyboardKey(code, true); }
    void ktKeyUp(kite::ktKeypadCode code) override { ControlHandler::onKeyboardKey(code, false); }
};

// The match hands the keyboard's keys out through the core's hand-out.
struct KeyboardHandOut {
    // A static object, so the hand-out is in place from program start-up; its destructor puts an
    // empty one back at exit.
    KeyboardHandOut()
    {
        KeyboardPadKeys::HandOut handOut{};
        handOut.listenToKeyboard = &ControlHandler::listenToKeyboard;
        handOut.sendPadKey = &ControlHandler::sendPadKey;
        handOut.isKeyboardKey = &ControlHandler::isKeyboardKey;
        KeyboardPadKeys::setHandOut(handOut);
    }
    ~KeyboardHandOut() { KeyboardPadKeys::setHandOut(KeyboardPadKeys::HandOut()); }
} keyboardHandOut;

} // namespace

void ControlHandler::listenToKeyboard()
{
    static KeyboardKeys* keys = new KeyboardKeys();
    kite::KTKeypadDispatcher* dispatcher = kite::KTDirector::sharedDirector()->getKeypadDispatcher();
    // The test makes repeated calls harmless, and it also registers the one delegate again if the
    // director has a different dispatcher.
    if (dispatcher != nullptr && !dispatcher->hasDelegate(keys)) {
        dispatcher->addDelegate(keys);
    }
}

namespace {

// Set while a key of the keyboard is handed out as the pad's.
bool handingOutKeyboardKey = false;

// The pad's listeners that take the keyboard, in the pad's order, each retained while a key may
// close a screen and release it.
std::vector<qvutil::InputDelegate*> keyboardListeners()
{
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    std::vector<qvutil::InputDelegate*> listeners;
    for (qvutil::InputDelegate* delegate : input->getDelegates("")) {
        if (dynamic_cast<KeyboardPadKeys*>(delegate) != nullptr && input->letsThrough(delegate)) {
            listeners.push_back(delegate);
            // Listeners that are not KTObjects cannot be retained and stay in the list as plain
            // pointers; releaseListeners makes the same cast, so retains and releases balance.
            if (auto* object = dynamic_cast<kite::KTObject*>(delegate)) {
                object->retain();
            }
        }
    }
    return listeners;
}

// Call once for each list from keyboardListeners, after its last use: this may drop the final
// reference to a listener.
void releaseListeners(const std::vector<qvutil::InputDelegate*>& listeners)
{
    for (qvutil::InputDelegate* listener : listeners) {
        if (auto* object = dynamic_cast<kite::KTObject*>(listener)) {
            object->release();
        }
    }
}

}  // namespace

// Connection events are received from construction on, not from onStart, so buttons registered
// with a handler that has not started still learn of them.
ControlHandler::ControlHandler()
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kControllerConnected, 0);
    dispatcher->registerEventReceiver(this, kControllerDisconnected, 0);
}

ControlHandler::~ControlHandler()
{
    // The dispatcher may already be gone when the program shuts down, and asking for the instance
    // is avoided then.
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    clearAll();
}

ControlHandler* ControlHandler::create(bool worksWhileBlocked)
{
    auto* handler = new ControlHandler();
    if (!handler->init(worksWhileBlocked)) {
        delete handler;
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool ControlHandler::init(bool worksWhileBlocked)
{
    if (!KTNode::init()) {
        return false;
    }
    this->worksWhileBlocked = worksWhileBlocked;
    return true;
}

void ControlHandler::onStart()
{
    // The guard keeps a second call from adding the handler to the input manager twice, which
    // would deliver each key twice.
    if (isStarted) {
        return;
    }
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    scheduleUpdate();
    // Key actions wait until runningTime reaches actionDelay, so a key still held from the
    // previous screen does not act at once here.
    runningTime = 0.0f;
    isStarted = true;
    listenToKeyboard();
}

void ControlHandler::onStop()
{
    if (!isStarted) {
        return;
    }
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    unscheduleUpdate();
    runningTime = 0.0f;
    isStarted = false;
}

void ControlHandler::onExit()
{
    // Leaving the stage takes the handler off the input manager, so a screen that is gone gets no
    // keys. It takes another onStart to listen again.
    KTNode::onExit();
    onStop();
}

void ControlHandler::setActive(bool active)
{
    // Switching on is refused while the focus may not show; switching off goes through in any
    // case.
    if (active && !focusCanShow()) {
        return;
    }
    // A button chosen before the keyboard first showed the focus takes it now.
    if (active && selection == nullptr) {
        selection = pendingSelection;
        pendingSelection = nullptr;
    }
    isActive = active;
    if (selection != nullptr) {
        selection->setHasFocus(active);
    }
}

void ControlHandler::setSelection(MenuButton* button)
{
    // The button is merely remembered and gets no highlight yet. The last call wins, and null
    // clears the remembered one.
    if (!focusCanShow()) {
        pendingSelection = button;
        return;
    }
    if (button == selection) {
        return;
    }
    // The old button loses its focus before the new one gains it, so two buttons are not focused
    // at the same time.
    if (selection != nullptr) {
        selection->setHasFocus(false);
        selection->highlightEnd();
    }
    selection = button;
    // Without an active focus the selection changes silently, and setActive gives the button its
    // focus later.
    if (button != nullptr && isActive) {
        button->setHasFocus(true);
    }
}

// Dropping the pointer sends later presses down the path for no selection, instead of into a
// button that no longer exists.
void ControlHandler::onCurrentSelectionDestroyed()
{
    if (selection != nullptr && selection->getHasFocus()) {
        selection->setHasFocus(false);
    }
    selection = nullptr;
}

void ControlHandler::registerButton(MenuButton* button)
{
    // Listed twice, a button would stay listed after one unregisterButton, even once it is gone.
    if (isRegistered(button)) {
        return;
    }
    // The watcher stays when a button is unregistered; one comes back registered without another.
    if (!isWatching(button)) {
        button->addButtonComponent(new ControlWatcherComponent(this, button));
    }
    buttons.push_back(button);
    // The events report changes alone, so a newly registered button is told the present state
    // here.
    button->onUpdateController(ControllerManager::isConnected());
}

// The selection is left as it is, even if it is this button. What changes is that the focus can no
// longer move onto the button and its key code no longer triggers it.
void ControlHandler::unregisterButton(MenuButton* button)
{
    auto found = std::find(buttons.begin(), buttons.end(), button);
    if (found != buttons.end()) {
        buttons.erase(found);
    }
}

void ControlHandler::unregisterButtonsWithTag(int tag)
{
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [tag](MenuButton* button) { return button->getTag() == tag; }),
                  buttons.end());
}

void ControlHandler::unregisterAllButtons()
{
    buttons.clear();
}

void ControlHandler::addOnPressCallback(InputTypes::KeyCodes key, kite::KTObject* target, kite::SEL_CallFunc selector,
                                        bool runsAfterFocusMove)
{
    // The list owns the callback; clearAll deletes it.
    pressCallbacks.push_back(
        ControlHandlerCallback::createControlHandlerCallback(key, target, selector, runsAfterFocusMove));
}

void ControlHandler::addOnReleaseCallback(InputTypes::KeyCodes key, kite::KTObject* target,
                                          kite::SEL_CallFunc selector, bool runsAfterFocusMove)
{
    releaseCallbacks.push_back(
        ControlHandlerCallback::createControlHandlerCallback(key, target, selector, runsAfterFocusMove));
}

void ControlHandler::addOnPressPauseCallback(kite::KTObject* target, kite::SEL_CallFunc selector)
{
    // There is one pause callback, so a new one replaces the old. Its key of 0 is not consulted,
    // as onPausePressed runs it directly.
    delete pauseCallback;
    pauseCallback = ControlHandlerCallback::createControlHandlerCallback(0, target, selector, false);
}

void ControlHandler::clearAll()
{
    buttons.clear();
    // Cleared before setActive(false) below, which would otherwise call into the selected button,
    // possibly one that is already being torn down.
    selection = nullptr;
    deleteCallbacks(pressCallbacks);
    deleteCallbacks(releaseCallbacks);
    delete pauseCallback;
    pauseCallback = nullptr;
    setActive(false);
    onStop();
}

// Gates callbacks and clicks but not focus moves: an arrow can move the focus during the delay or
// while the interface is blocked.
bool ControlHandler::keyActionsAllowed() const
{
    return isInputEnabled() && runningTime >= actionDelay && (worksWhileBlocked || !Utility::isUIBlocked());
}

bool ControlHandler::callbackMayRun(const ControlHandlerCallback* callback, int32_t key, bool sliderRule) const
{
    // When the same key press has just moved the focus, callbacks run only if they asked to with
    // runsAfterFocusMove, so one arrow does not do two things.
    if (callback->keyCode != key || (focusMoved && !callback->runsAfterFocusMove)) {
        return false;
    }
    // The selected slider takes left and right itself.
    return !(sliderRule && (key == InputTypes::KEY_DPAD_LEFT || key == InputTypes::KEY_DPAD_RIGHT) &&
             selection == sliderButton);
}

// A callback may close the screen and clear the lists meanwhile.
void ControlHandler::runCallbacks(const std::vector<ControlHandlerCallback*>& callbacks, int32_t key, bool sliderRule)
{
    // The list is the handler's own, passed by reference, so size() is read anew each round: after
    // a clearAll inside a callback it is 0 and the loop ends, where an iterator would be left
    // dangling.
    for (size_t index = 0; index < callbacks.size(); ++index) {
        if (callbackMayRun(callbacks[index], key, sliderRule)) {
            callbacks[index]->runCallback();
        }
    }
}

MenuButton* ControlHandler::buttonForKey(int32_t key)
{
    // The first match in order of registration wins. A disabled button is passed over, so an
    // enabled one further on can share its key.
    for (MenuButton* button : buttons) {
        if (button->getButtonKeycode() == key && button->getIsEnabled()) {
            return button;
        }
    }
    return nullptr;
}

bool ControlHandler::isRegistered(MenuButton* button) const
{
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

bool ControlHandler::isWatching(MenuButton* button) const
{
    for (ButtonComponent* component : button->getButtonComponents()) {
        // A button may also carry watchers of other handlers; those do not count.
        auto* watcher = dynamic_cast<ControlWatcherComponent*>(component);
        if (watcher != nullptr && watcher->getHandler() == this) {
            return true;
        }
    }
    return false;
}

// A key that is no direction, KEY_NONE included, has no neighbour, which lets the stick code pass
// its key on unchecked.
MenuButton* ControlHandler::neighbour(MenuButton* button, int32_t direction)
{
    switch (direction) {
    case InputTypes::KEY_DPAD_UP:
        return button->getNextFocusUp();
    case InputTypes::KEY_DPAD_DOWN:
        return button->getNextFocusDown();
    case InputTypes::KEY_DPAD_LEFT:
        return button->getNextFocusLeft();
    case InputTypes::KEY_DPAD_RIGHT:
        return button->getNextFocusRight();
    default:
        return nullptr;
    }
}

void ControlHandler::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, InputTypes::KeyCodes key)
{
    // Callbacks and clicks may release the owner, and with it this handler.
    retain();
    // Without a selection there is no focus to move, and just the press callbacks run, with the
    // slider rule off.
    if (selection == nullptr) {
        if (keyActionsAllowed()) {
            runCallbacks(pressCallbacks, key, false);
        }
        release();
        return;
    }
    // Reset here and not on release, so when an arrow moved the focus, the callbacks for its
    // release are held back by the same rule.
    focusMoved = false;
    if (isDirection(key)) {
        MenuButton* next = neighbour(selection, key);
        // The neighbour links are plain pointers set on the buttons, so a target must also be
        // registered, enabled and visible before it gets the focus.
        if (next != nullptr && isRegistered(next) && next->getIsEnabled() && next->isVisible() && isInputEnabled()) {
            if (isActive) {
                selection->highlightEnd();
                setSelection(next);
            } else {
                // The first arrow merely reveals the focus on the current selection; the next one
                // moves it.
                setActive(true);
            }
            focusMoved = true;
        }
    }
    if (keyActionsAllowed()) {
        runCallbacks(pressCallbacks, key, true);
        if (MenuButton* button = buttonForKey(key)) {
            button->onPressCall();
        }
    }
    release();
}

void ControlHandler::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, InputTypes::KeyCodes key)
{
    if (!keyActionsAllowed()) {
        return;
    }
    retain();
    runCallbacks(releaseCallbacks, key, true);
    if (MenuButton* button = buttonForKey(key)) {
        // Starts the delay over, so a further key action has to wait for actionDelay again after a
        // click.
        runningTime = 0.0f;
        // Its click may close the popup that holds it.
        button->retain();
        button->onClicked();
        button->onReleaseCall();
        button->release();
    }
    release();
}

void ControlHandler::onPausePressed(const std::string&, qvutil::InputDevice*)
{
    // Skips the delay and the blocked-interface test that other keys go through; enabled input is
    // enough.
    if (pauseCallback != nullptr && isInputEnabled()) {
        pauseCallback->runCallback();
    }
}

void ControlHandler::readStick(float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
    // Disabled input reads as a centred stick. The test also covers a missing manager, which the
    // next line uses without a check.
    if (!isInputEnabled()) {
        return;
    }
    const int32_t player = ControllerManager::sharedInstance()->playerIndex;
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    x = input->getAxisState(player, InputTypes::AXIS_LEFT_X, "");
    y = input->getAxisState(player, InputTypes::AXIS_LEFT_Y, "");
}

void ControlHandler::update(float dt)
{
    // Returning before the time is added stops runningTime, so the action delay does not run down
    // while the focus cannot show or the controller is blocked.
    if (!focusCanShow() || Utility::isControllerBlocked()) {
        return;
    }
    runningTime += dt;
    float x;
    float y;
    readStick(x, y);
    // Both axes must be at rest to reset the repeat. With the countdown at 0, the next tilt makes
    // a step in its first frame rather than after a full interval.
    if (std::fabs(x) <= kDeadZone && std::fabs(y) <= kDeadZone) {
        repeatSpeed = 1.0f;
        repeatCountdown = 0.0f;
        accelerationTimer = kAccelerationTime;
        return;
    }
    // At speed 2 a frame of 0.02 seconds takes 0.04 off the countdown, so steps come twice as
    // often.
    repeatCountdown -= dt * repeatSpeed;
    if (accelerationTimer > 0.0f) {
        accelerationTimer -= dt;
    }
    if (repeatCountdown <= 0.0f) {
        // The stronger tilt picks the axis: x 0.5 with y 0.7 gives 2, and equal tilts give 2 as
        // well. The numbers have to agree with the axis codes compared in updateAnalogPadChanged.
        updateAnalogPadChanged(std::fabs(x) > std::fabs(y) ? 1 : 2);
        repeatCountdown = kRepeatInterval;
    }
    // Steps start at normal speed and double once the stick has been held for kAccelerationTime.
    repeatSpeed = accelerationTimer > 0.0f ? 1.0f : 2.0f;
}

// Blocked like the d-pad by a neighbour that is unregistered or hidden, so the focus never lands
// on a button the player cannot see.
void ControlHandler::updateAnalogPadChanged(int axis)
{
    if (selection == nullptr) {
        return;
    }
    float x;
    float y;
    readStick(x, y);
    int32_t key = InputTypes::KEY_NONE;
    // Positive y means up and positive x means right. A tilt within the threshold leaves KEY_NONE,
    // for which there is no neighbour.
    if (axis == InputTypes::AXIS_LEFT_Y) {
        key = y > kDirectionThreshold ? InputTypes::KEY_DPAD_UP
                                      : (y < -kDirectionThreshold ? InputTypes::KEY_DPAD_DOWN : InputTypes::KEY_NONE);
    } else {
        key = x > kDirectionThreshold ? InputTypes::KEY_DPAD_RIGHT
                                      : (x < -kDirectionThreshold ? InputTypes::KEY_DPAD_LEFT : InputTypes::KEY_NONE);
    }
    MenuButton* next = neighbour(selection, key);
    if (next != nullptr && !buttons.empty() && next->getIsEnabled() && isRegistered(next) && next->isVisible()) {
        if (isActive) {
            setSelection(next);
        } else {
            setActive(true);
        }
        return;
    }
    // A stick step has no release of its own, so press and release callbacks run back to back when
    // the focus could not move. The handler is retained because either may close the screen.
    retain();
    runCallbacks(pressCallbacks, key, true);
    runCallbacks(releaseCallbacks, key, true);
    release();
}

void ControlHandler::showFocus()
{
    if (selection == nullptr) {
        selection = pendingSelection;
        pendingSelection = nullptr;
    }
    // Has no effect unless the focus may show, so keyboardFocus must be set beforehand, as
    // onKeyboardKey does before it tells its listeners.
    setActive(true);
}

// Lets a listener ask, during a press or release call, whether the key came from the keyboard.
bool ControlHandler::isKeyboardKey()
{
    return handingOutKeyboardKey;
}

bool ControlHandler::sendPadKey(InputTypes::KeyCodes key, bool pressed)
{
    // A key that hands the pad on (to a unit's buttons) shows the focus there, as an arrow does.
    if (ControllerManager* manager = ControllerManager::sharedInstance()) {
        manager->keyboardFocus = true;
    }
    const std::vector<qvutil::InputDelegate*> listeners = keyboardListeners();
    // The previous value is put back rather than false, so a listener that sends a key itself does
    // not end the outer hand-out's mark early.
    const bool wasHandingOut = handingOutKeyboardKey;
    handingOutKeyboardKey = true;
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    for (qvutil::InputDelegate* listener : listeners) {
        // An earlier listener may have taken a later one off the list.
        const std::vector<qvutil::InputDelegate*> current = input->getDelegates("");
        if (std::find(current.begin(), current.end(), listener) == current.end()) {
            continue;
        }
        if (pressed) {
            // Keyboard keys come with an empty name and a null device, so listeners must not rely
            // on the device.
            listener->onGamepadButtonPressed("", nullptr, key);
        } else {
            listener->onGamepadButtonReleased("", nullptr, key);
        }
    }
    handingOutKeyboardKey = wasHandingOut;
    releaseListeners(listeners);
    // Tells whether there were listeners at the start, even if some were skipped because they left
    // the list meanwhile.
    return !listeners.empty();
}

bool ControlHandler::onKeyboardKey(kite::ktKeypadCode code, bool pressed)
{
    const InputTypes::KeyCodes key = padKeyOf(code);
    ControllerManager* manager = ControllerManager::sharedInstance();
    if (key == InputTypes::KEY_NONE || manager == nullptr) {
        return false;
    }
    std::vector<int32_t>& swallowed = swallowedKeys();
    const auto wasSwallowed = std::find(swallowed.begin(), swallowed.end(), key);
    // Checked before the focus test: the swallowed press has already set keyboardFocus, so an
    // Enter that merely revealed the focus would otherwise click the button on its release.
    if (!pressed && wasSwallowed != swallowed.end()) {
        swallowed.erase(wasSwallowed);
        return true;
    }
    if (manager->connected || manager->keyboardFocus) {
        return sendPadKey(key, pressed);
    }
    const std::vector<qvutil::InputDelegate*> listeners = keyboardListeners();
    if (!listeners.empty() && pressed) {
        // Set before the listeners are told, since setActive refuses to show a focus that is not
        // yet allowed.
        manager->keyboardFocus = true;
        swallowed.push_back(key);
        for (qvutil::InputDelegate* listener : listeners) {
            // The cast cannot yield null, because keyboardListeners keeps just the delegates that
            // pass it.
            dynamic_cast<KeyboardPadKeys*>(listener)->showKeyboardFocus();
        }
    }
    releaseListeners(listeners);
    return !listeners.empty();
}

void ControlHandler::handleEvent(const Message& message)
{
    const bool connected = message.getEventID() == kControllerConnected;
    if (!connected && message.getEventID() != kControllerDisconnected) {
        return;
    }
    // Buttons are told whether or not the handler has started, so their look is right when the
    // screen opens.
    for (MenuButton* button : buttons) {
        button->onUpdateController(connected);
    }
    if (!connected) {
        // A keyboard player keeps the focus.
        if (!focusCanShow()) {
            setActive(false);
        }
        return;
    }
    // A connected controller may show the focus, so the parked button becomes the selection even
    // before onStart; the focus itself is switched on just for a started handler.
    if (selection == nullptr) {
        selection = pendingSelection;
        pendingSelection = nullptr;
    }
    if (isStarted) {
        setActive(true);
    }
}

} // namespace ashvale
