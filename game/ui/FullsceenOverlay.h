#ifndef ASHVALE_UI_FULLSCEENOVERLAY_H
#define ASHVALE_UI_FULLSCEENOVERLAY_H

#include "engine/actions/KTCallFunc.h"
#include "engine/scene/KTLayerColor.h"
#include "framework/services/input/InputDelegate.h"
#include "game/core/KeyboardPadKeys.h"

namespace ashvale {

// A screen-filling layer that takes every touch and controller button (and the keyboard's keys
// that stand for them) until the player taps; it reports to its owner through three optional
// callbacks.
class FullsceenOverlay : public kite::KTLayerColor, public qvutil::InputDelegate, public KeyboardPadKeys {
public:
    // Opaque black under the main menu's animated battlefield.
    static FullsceenOverlay* overlayWithMenuBackground(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                                       kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost);
    bool initOverlayWithMenuBackground(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                       kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost);
    static FullsceenOverlay* overlayWithColor(const kite::ktColor4B& colour, kite::KTObject* target,
                                              kite::SEL_CallFunc clicked, kite::SEL_CallFunc focusGained,
                                              kite::SEL_CallFunc focusLost);
    bool initOverlayWithColor(const kite::ktColor4B& colour, kite::KTObject* target, kite::SEL_CallFunc clicked,
                              kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost);

    // Always true: the overlay keeps the key from the scene.
    virtual bool handleBackKey();
    void onDeviceConnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                 qvutil::InputTypes::KeyCodes key) override;
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previousValue) override;

    // While the overlay is up it hears the controller itself and the focus handlers do not.
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    // Also to every child and grandchild that takes an opacity.
    void setOpacity(uint8_t opacity) override;

    static constexpr int kTouchPriority = -500;

protected:
    // The overlay autoreleased when it was initialised, else null.
    static FullsceenOverlay* created(FullsceenOverlay* overlay, bool initialised);
    static bool isDirection(int keyCode) { return keyCode >= 1 && keyCode <= 4; }
    void call(kite::SEL_CallFunc callback);
    void click();

    kite::KTObject* callbackTarget = nullptr;
    kite::SEL_CallFunc clickedCallback = nullptr;
    kite::SEL_CallFunc focusGainedCallback = nullptr;
    kite::SEL_CallFunc focusLostCallback = nullptr;
};

} // namespace ashvale

#endif
