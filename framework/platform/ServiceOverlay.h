#pragma once

#include "engine/scene/KTLayerColor.h"
#include "framework/services/input/InputDelegate.h"

#include <string>
#include <vector>

namespace kite {
class KTLabelTTF;
}

namespace qvplatform {

// The common ground of the desktop stand-ins' own screens (the store's purchase sheet, the advert,
// the game service's lists): a layer over every scene that takes every touch, with text buttons
// that a touch, the keyboard and a game controller all reach. One button has the focus (drawn in
// the focus colour): Left and Right (the d-pad too) move it over the visible buttons, Return,
// Space and A press it, Escape and B press the back button. While one is shown the game leaves the
// controller and the back key to it.
class ServiceOverlay : public kite::KTLayerColor, public qvutil::InputDelegate {
public:
    static constexpr int kTouchPriority = -1024;
    static constexpr const char* kFontName = "Helvetica";
    static const kite::ktColor3B kFocusColor;
    static const kite::ktColor3B kButtonColor;

    ~ServiceOverlay() override;

    // Whether any service overlay is on the screen.
    static bool isAnyShown();

    // Puts the overlay in the top layer and starts listening to the controllers.
    void present();
    bool isShown() const { return getParent() != nullptr; }

    // The focused button, null when no button is visible.
    kite::KTLabelTTF* getFocusedButton() const;
    // Moves the focus by `steps` over the visible buttons, in the order they were added.
    void moveFocus(int steps);
    void setFocusedButton(kite::KTLabelTTF* button);
    // As the player's press of a visible button of this overlay; others are ignored.
    void press(kite::KTLabelTTF* button);
    // As Escape or B.
    void pressBack();

    void onEnter() override;
    void onExit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void keyBackClicked() override;
    void ktKeyDown(int keyCode) override;

    void onDeviceConnected(const std::string&, qvutil::InputDevice*) override {}
    void onDeviceDisconnected(const std::string&, qvutil::InputDevice*) override {}
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                              float) override {}

protected:
    // The layer in `color`, modal over the game, keys switched on.
    bool initOverlay(const kite::ktColor4B& color);
    // A label of `text` centred at `position` in `parent`.
    static kite::KTLabelTTF* addLabel(kite::KTNode* parent, const std::string& text, float size,
                                      const kite::KTPoint& position);
    // A button labelled `text`; the first one added has the focus.
    kite::KTLabelTTF* addButton(kite::KTNode* parent, const std::string& text, float size,
                                const kite::KTPoint& position);
    // Shows which button has the focus; call after buttons were shown or hidden.
    void refreshFocus();

    // What a pressed button does.
    virtual void buttonPressed(kite::KTLabelTTF* button) = 0;
    // The button Escape and B press, null when back does nothing now.
    virtual kite::KTLabelTTF* backButton() const = 0;

private:
    bool isUsable(kite::KTLabelTTF* button) const;

    std::vector<kite::KTLabelTTF*> buttons;
    size_t focus = 0;
    bool listening = false;
};

}  // namespace qvplatform
