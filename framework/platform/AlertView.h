#pragma once

#include "engine/scene/KTLayerColor.h"
#include "framework/services/input/InputDelegate.h"

#include <functional>
#include <string>
#include <vector>

namespace kite {
class KTLabelTTF;
}

namespace qvplatform {

// The in-game alert: a title, a message that scrolls by lines when it is longer than the panel, a
// cancel button at index 0 (left) and one other button at index 1 (right); with one text only, that
// button is the single button at index 0. It is drawn in the top layer over every scene, takes
// every touch while shown, and hears the keyboard (Escape: cancel, Return or Space: the other
// button, arrows: scroll) and game controllers (B: cancel, A: the other button, pad and right
// stick: scroll). It stays built after an answer and may be shown again.
class AlertView : public kite::KTLayerColor, public qvutil::InputDelegate {
public:
    // The index of the pressed button.
    using Answer = std::function<void(int buttonIndex)>;

    static constexpr int kTouchPriority = -1024;
    static constexpr const char* kFontName = "Helvetica";
    static constexpr float kTitleSize = 18.0f;
    static constexpr float kMessageSize = 12.0f;
    static constexpr float kMinMessageSize = 9.0f;
    static constexpr float kButtonSize = 16.0f;

    // Null when neither button has a text.
    static AlertView* create(const std::string& title, const std::string& message, const std::string& cancelButton,
                             const std::string& otherButton);
    bool initWithTitle(const std::string& title, const std::string& message, const std::string& cancelButton,
                       const std::string& otherButton);

    ~AlertView() override;

    void setAnswer(Answer answer) { this->answer = std::move(answer); }

    // Puts the alert in the top layer (again); nothing when it is shown already.
    void show();
    // Takes it away without an answer.
    void dismiss();
    bool isShown() const { return getParent() != nullptr; }

    // As the player's press: dismisses the alert and answers the index. Unknown indices do nothing.
    void pressButton(int buttonIndex);

    // Scrolling of the message, in lines.
    void scrollBy(int lines);
    size_t getFirstVisibleLine() const { return firstLine; }
    size_t getLineCount() const { return lines.size(); }
    size_t getVisibleLineCount() const { return visibleLines; }
    const std::string& getVisibleText() const { return visibleText; }

    // The button at an index, null when there is none.
    kite::KTLabelTTF* getButton(int buttonIndex) const;
    int getButtonCount() const { return static_cast<int>(buttons.size()); }

    // Greedy word wrap at a number of characters per line; line breaks in the text stay.
    static std::vector<std::string> wrapText(const std::string& text, size_t lineLength);

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void keyBackClicked() override;
    void ktKeyDown(int keyCode) override;

    void onDeviceConnected(const std::string&, qvutil::InputDevice*) override {}
    void onDeviceDisconnected(const std::string&, qvutil::InputDevice*) override {}
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previousValue) override;

private:
    // The cancel index (0), or the single button.
    int backIndex() const { return 0; }
    // The other button (1), or the single button.
    int actionIndex() const { return static_cast<int>(buttons.size()) - 1; }
    void showLines();

    Answer answer;
    std::vector<kite::KTLabelTTF*> buttons;
    std::vector<std::string> lines;
    std::string visibleText;
    kite::KTLabelTTF* messageLabel = nullptr;
    size_t firstLine = 0;
    size_t visibleLines = 1;
    float dragStartY = 0.0f;
    size_t dragStartLine = 0;
    bool listening = false;
};

}  // namespace qvplatform
