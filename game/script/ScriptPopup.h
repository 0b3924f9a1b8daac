#ifndef ASHVALE_SCRIPT_SCRIPTPOPUP_H
#define ASHVALE_SCRIPT_SCRIPTPOPUP_H

#include <string>

#include "game/ui/Popup.h"

namespace ashvale {

// The two-button dialog a mission script opens: a centred text with OK and cancel, the controller
// focus on OK. It remembers the script functions to run on either answer; the target's handlers
// read them.
class ScriptPopup : public Popup {
public:
    ScriptPopup() = default;

    static ScriptPopup* createWithText(std::string text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                                       kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                                       const std::string& cancelFunction);
    bool initWithText(const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                      kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                      const std::string& cancelFunction);

    const std::string& getScriptAcceptFuncname() const { return scriptAcceptFuncname; }
    const std::string& getScriptCancelFuncname() const { return scriptCancelFuncname; }
    MenuButtonSprite* getOkButton() const { return okButton; }
    MenuButtonSprite* getCancelButton() const { return cancelButton; }
    // Accepts the popup as a tap on its ok button does.
    void accept();

private:
    std::string scriptAcceptFuncname;
    std::string scriptCancelFuncname;
    MenuButtonSprite* okButton = nullptr;
    MenuButtonSprite* cancelButton = nullptr;
};

} // namespace ashvale

#endif
