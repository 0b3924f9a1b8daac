#ifndef ASHVALE_UI_CONTROLHANDLER_H
#define ASHVALE_UI_CONTROLHANDLER_H

#include <cstdint>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTNode.h"
#include "framework/services/input/InputDelegate.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/KeyboardPadKeys.h"

namespace ashvale {

class ControlHandlerCallback;
class MenuButton;

// The game-controller focus of one screen or popup: moves the selection over the registered
// buttons along their focus links with the d-pad and the left stick, clicks the selected button
// with A and runs callbacks registered for keys. The keyboard drives the same focus: the arrows
// are the d-pad and Enter is A. The focus shows while a controller is connected (game events 98
// and 99) and, once the keyboard has moved it, from then on. Owners register buttons, then
// onStart when the screen becomes interactive and onStop when it stops being so. Buttons and
// callback targets are not retained.
class ControlHandler : public kite::KTNode,
                       public qvutil::InputDelegate,
                       public IGameEventReceiver,
                       public KeyboardPadKeys {
public:
    // Between stick steps while held, halved after kAccelerationTime seconds.
    static constexpr float kRepeatInterval = 0.3f;
    static constexpr float kAccelerationTime = 5.0f;
    static constexpr float kDeadZone = 0.1f;
    static constexpr float kDirectionThreshold = 0.2f;
    static constexpr float kActionDelay = 0.5f;

    ControlHandler();
    ~ControlHandler() override;

    // `worksWhileBlocked`: keys act also while the interface is blocked.
    static ControlHandler* create(bool worksWhileBlocked);
    bool init(bool worksWhileBlocked);

    void onStart();
    void onStop();
    void onExit() override;
    void update(float dt) override;

    // Showing the focus needs a connected controller; hiding it does not.
    void setActive(bool active);
    // Without a controller the button waits until one connects.
    void setSelection(MenuButton* button);
    void onCurrentSelectionDestroyed();
    MenuButton* getSelection() const { return selection; }
    MenuButton* getPendingSelection() const { return pendingSelection; }
    bool getIsActive() const { return isActive; }
    bool getIsStarted() const { return isStarted; }

    // A button already registered stays as it is.
    void registerButton(MenuButton* button);
    void unregisterButton(MenuButton* button);
    void unregisterButtonsWithTag(int tag);
    void unregisterAllButtons();
    const std::vector<MenuButton*>& getButtons() const { return buttons; }
    // The selected slider takes left and right itself.
    void setIsSilder(MenuButton* button) { sliderButton = button; }

    void addOnPressCallback(qvutil::InputTypes::KeyCodes key, kite::KTObject* target, kite::SEL_CallFunc selector,
                            bool runsAfterFocusMove);
    void addOnReleaseCallback(qvutil::InputTypes::KeyCodes key, kite::KTObject* target, kite::SEL_CallFunc selector,
                              bool runsAfterFocusMove);
    void addOnPressPauseCallback(kite::KTObject* target, kite::SEL_CallFunc selector);
    // Keys act only kActionDelay seconds after a start or a click when on.
    void throttleActionButtons(bool on) { actionDelay = on ? kActionDelay : 0.0f; }
    void clearAll();

    // One step of the left stick along `axis` (1 horizontal, 2 vertical).
    void updateAnalogPadChanged(int axis);

    // A key of the keyboard, pressed or released, for every started handler and every input
    // delegate marked KeyboardPadKeys, in the order the pad's keys reach them: the arrows as the
    // d-pad, Enter as A. The first such key only shows the focus. False for a key that means
    // nothing to the focus.
    static bool onKeyboardKey(kite::ktKeypadCode code, bool pressed);
    // Registers the keyboard's keys with the director's keypad dispatcher, once for the process;
    // the first handler to start does it, and so does a match played without any.
    static void listenToKeyboard();
    // A pad key pressed or released on the keyboard, handed to the same listeners at once (the
    // match's own keys: end turn, the unit's actions). False when none listens.
    static bool sendPadKey(qvutil::InputTypes::KeyCodes key, bool pressed);
    // Whether the pad key being handed out comes from the keyboard.
    static bool isKeyboardKey();
    void showKeyboardFocus() override { showFocus(); }

    void onDeviceConnected(const std::string&, qvutil::InputDevice*) override {}
    void onDeviceDisconnected(const std::string&, qvutil::InputDevice*) override {}
    void onPausePressed(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                 qvutil::InputTypes::KeyCodes key) override;
    void onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                              float) override
    {
    }

    void handleEvent(const Message& message) override;

private:
    bool keyActionsAllowed() const;
    bool callbackMayRun(const ControlHandlerCallback* callback, int32_t key, bool sliderRule) const;
    void runCallbacks(const std::vector<ControlHandlerCallback*>& callbacks, int32_t key, bool sliderRule);
    MenuButton* buttonForKey(int32_t key);
    bool isRegistered(MenuButton* button) const;
    // True when the button carries a watcher of this handler.
    bool isWatching(MenuButton* button) const;
    void readStick(float& x, float& y) const;
    static MenuButton* neighbour(MenuButton* button, int32_t direction);
    // Shows the focus on the selection, or on the button chosen while it could not show.
    void showFocus();

    MenuButton* selection = nullptr;
    MenuButton* pendingSelection = nullptr;
    bool isActive = false;
    bool isStarted = false;
    bool worksWhileBlocked = false;
    bool focusMoved = false;
    float runningTime = 0.0f;
    float actionDelay = kActionDelay;
    float repeatCountdown = 0.0f;
    float accelerationTimer = kAccelerationTime;
    float repeatSpeed = 1.0f;
    std::vector<MenuButton*> buttons;
    std::vector<ControlHandlerCallback*> pressCallbacks;
    std::vector<ControlHandlerCallback*> releaseCallbacks;
    ControlHandlerCallback* pauseCallback = nullptr;
    MenuButton* sliderButton = nullptr;
};

} // namespace ashvale

#endif
