/*
 * Builds a small OK and cancel popup around a centred label and keeps two script function names
 * beside it. Nothing here runs those names: the buttons call the target's selectors, and the names
 * can be read back through the getters. Creating the popup does not show it; that is a separate
 * call to showPopup().
 */
#include "game/ui/ScriptPopup.h"

#include "engine/text/KTLabelTTF.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"

namespace ashvale {

ScriptPopup* ScriptPopup::createWithText(std::string text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                                         kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                                         const std::string& cancelFunction)
{
    ScriptPopup* popup = new ScriptPopup();
    // On failure the popup has not been autoreleased yet, so it is deleted directly. On success
    // the caller gets an autoreleased pointer and must retain it to hold on to it.
    if (!popup->initWithText(text, target, onAccept, onCancel, acceptFunction, cancelFunction)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool ScriptPopup::initWithText(const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                               kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                               const std::string& cancelFunction)
{
    kite::KTLabelTTF* label =
        kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                 static_cast<float>(LanguageConfig::getFontSize(2)), kite::KTSize(220.0f, 0.0f),
                                 kite::kKTTextAlignmentCenter);
    if (!initPopup(label, POPUP_SIZE_SMALL)) {
        return false;
    }
    // Reached only when initPopup succeeded; otherwise both button pointers stay null and both
    // names stay empty.
    okButton = addOkButton(target, onAccept);
    cancelButton = addCancelButton(target, onCancel);
    linkOkAndCancel(okButton, cancelButton);
    scriptAcceptFuncname = acceptFunction;
    scriptCancelFuncname = cancelFunction;
    return true;
}

void ScriptPopup::setControllerHandover(kite::KTObject* target, kite::SEL_CallFunc resume, kite::SEL_CallFunc suspend)
{
    setControlerCallbacks(target, resume, suspend);
}

void ScriptPopup::showPopup()
{
    show(false);
}

void ScriptPopup::accept()
{
    // Passes the real OK button as the sender, so initWithText must have succeeded first.
    onOkClicked(getOkButton());
}

} // namespace ashvale
