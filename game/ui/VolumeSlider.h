#ifndef ASHVALE_UI_VOLUMESLIDER_H
#define ASHVALE_UI_VOLUMESLIDER_H

#include <string>

#include "engine/base/KTKeypadDelegate.h"
#include "framework/services/input/InputDelegate.h"
#include "game/core/KeyboardPadKeys.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTProgressTimer;
class KTSprite;
}

namespace ashvale {

class VolumeSliderDelegate;

// A horizontal slider from 0 to 1: a bar, a fill growing with the value and a knob (with an
// optional icon) dragged by touch or moved by the controller while it holds the focus.
class VolumeSlider : public MenuButton,
                     public kite::KTKeypadDelegate,
                     public qvutil::InputDelegate,
                     public KeyboardPadKeys {
public:
    // Knob speed under a full controller deflection, in values per second.
    static constexpr float kStickSpeed = 0.5f;
    // The step a key of the keyboard moves the knob on its press, a tenth unless the owner sets
    // its own notch; held, the key moves it on as the pad's does.
    static constexpr float kKeyStep = 0.1f;
    // A snap slider rests this long after a key's jump before the held key moves it on.
    static constexpr float kSnapRest = 0.25f;

    VolumeSlider() = default;
    ~VolumeSlider() override;

    static VolumeSlider* createWithValues(float value, const std::string& iconFrameName);
    bool initWithValues(float value, const std::string& iconFrameName);

    float getCurrentValue() const { return currentValue; }
    // Places knob and fill for the value; the delegate is not told.
    void setCurrentValue(float value);
    void setSliderDelegate(VolumeSliderDelegate* delegate) { sliderDelegate = delegate; }
    float getKeyStep() const { return keyStep; }
    void setKeyStep(float step) { keyStep = step; }
    bool getIsSnapSlider() const { return isSnapSlider; }
    void setIsSnapSlider(bool snap) { isSnapSlider = snap; }
    float getTouchPadding() const { return touchPadding; }
    float getMarginLeft() const { return marginLeft; }
    float getMarginRight() const { return marginRight; }
    kite::KTSprite* getBar() const { return bar; }
    kite::KTSprite* getKnob() const { return knob; }
    kite::KTSprite* getIcon() const { return icon; }
    kite::KTProgressTimer* getFill() const { return fill; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getDisplayedColor() override;
    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override;
    void setOpacity(uint8_t opacity) override;
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool) override {}
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool) override {}

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event) override;
    void highlightStart() override;
    void highlightEnd() override;

    void onDeviceConnected(const std::string&, qvutil::InputDevice*) override {}
    void onDeviceDisconnected(const std::string&, qvutil::InputDevice*) override {}
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                 qvutil::InputTypes::KeyCodes key) override;
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previousValue) override;

private:
    // Sets the value from an x in the slider's space, clamped to the knob's travel.
    void updateCurrentValue(float x);
    // Places knob and fill for currentValue.
    void placeKnob();
    // One step of the keyboard in the direction (-1 left, 1 right).
    void stepByKey(float direction);
    float track() const;
    // The touch's x in the slider's space when it lies within the padded width, else false.
    bool touchX(kite::KTTouch* touch, float* x, bool checkHeight);
    void stealTouch(kite::KTTouch* touch);
    void showKnob(const char* suffix, bool withIcon);
    void notifyValueChanged();
    void notifyFinishedDrag();

    float currentValue = 0.0f;
    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    kite::KTSprite* bar = nullptr;
    kite::KTSprite* knob = nullptr;
    kite::KTSprite* icon = nullptr;
    kite::KTProgressTimer* fill = nullptr;
    VolumeSliderDelegate* sliderDelegate = nullptr;
    std::string iconFrameName;
    float touchPadding = 20.0f;
    float stickDirection = 0.0f;
    bool isSnapSlider = false;
    float keyStep = kKeyStep;
    float snapTimer = -1.0f;
};

} // namespace ashvale

#endif
