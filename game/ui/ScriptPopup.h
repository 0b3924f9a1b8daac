#ifndef ASHVALE_UI_SCRIPTPOPUP_H
#define ASHVALE_UI_SCRIPTPOPUP_H

#include <string>

#include "game/core/IScriptPopup.h"
#include "game/ui/Popup.h"

namespace ashvale {

// The two-button dialog a mission script opens: a centred text with OK and cancel, the controller
// focus on OK. It remembers the script functions to run on either answer; the target's handlers
// read them. The script manager holds it as its IScriptPopup.
class ScriptPopup : public Popup, public IScriptPopup {
public:
    ScriptPopup() = default;

    static ScriptPopup* createWithText(std::string text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                                       kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                                       const std::string& cancelFunction);
    bool initWithText(const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                      kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                      const std::string& cancelFunction);

    const std::string& getScriptAcceptFuncname() const override { return scriptAcceptFuncname; }
    const std::string& getScriptCancelFuncname() const override { return scriptCancelFuncname; }
    kite::KTObject* getPopupObject() override { return this; }
    void setControllerHandover(kite::KTObject* target, kite::SEL_CallFunc resume, kite::SEL_CallFunc suspend) override;
    void showPopup() override;
    // Accepts the popup as a tap on its ok button does.
    void accept() override;
    MenuButtonSprite* getOkButton() const { return okButton; }
    MenuButtonSprite* getCancelButton() const { return cancelButton; }

private:
    std::string scriptAcceptFuncname;
    std::string scriptCancelFuncname;
    MenuButtonSprite* okButton = nullptr;
    MenuButtonSprite* cancelButton = nullptr;
};

} // namespace ashvale

#endif
