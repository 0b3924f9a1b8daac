#ifndef ASHVALE_UI_TEXTFIELDNODE_H
#define ASHVALE_UI_TEXTFIELDNODE_H

#include <string>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTouchDelegate.h"

namespace kite {
class KTTextFieldTTF;
}

namespace ashvale {

// A prompt above a one-line text field with the keyboard open; a tap anywhere not taken by a
// button opens the keyboard again. The field's box shows even while it is empty, and a text wider
// than the box is squeezed into it.
class TextfieldNode : public kite::KTNodeRGBA, public kite::KTTargetedTouchDelegate {
public:
    // Characters the field takes from the keyboard.
    static constexpr int kMaxCharacters = 20;
    static constexpr int kTouchPriority = -2;
    // Around the text inside the field's box, and between the prompt and the box.
    static constexpr float kFieldPadding = 3.0f;
    static constexpr float kPromptGap = 4.0f;
    static constexpr kite::ktColor4B kFieldColour = {255, 255, 255, 150};

    TextfieldNode() = default;

    static TextfieldNode* create(const std::string& prompt, const std::string& text, float width,
                                 kite::KTObject* target, kite::SEL_CallFuncO okFunction, kite::KTObject* okArgument,
                                 kite::SEL_CallFuncO cancelFunction, kite::KTObject* cancelArgument);
    bool initWith(const std::string& prompt, const std::string& text, float width, kite::KTObject* target,
                  kite::SEL_CallFuncO okFunction, kite::KTObject* okArgument, kite::SEL_CallFuncO cancelFunction,
                  kite::KTObject* cancelArgument);

    void setOnOkFunction(kite::KTObject* target, kite::SEL_CallFuncO function, kite::KTObject* argument);
    kite::KTTextFieldTTF* getTextfield() const { return textField; }
    void onOkClicked();
    void onCancelClicked();

    void onEnter() override;
    void onExit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void visit() override;

private:
    // Squeezes the text into the box when it has grown wider.
    void fitText();

    kite::KTTextFieldTTF* textField = nullptr;
    float fieldWidth = 0.0f;
    kite::KTObject* callbackTarget = nullptr;
    kite::SEL_CallFuncO okFunction = nullptr;
    kite::KTObject* okArgument = nullptr;
    kite::SEL_CallFuncO cancelFunction = nullptr;
    kite::KTObject* cancelArgument = nullptr;
};

} // namespace ashvale

#endif
