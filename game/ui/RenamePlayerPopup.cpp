/*
 * Wraps a text field in a small popup and writes its text to the player profile. Confirming in the
 * field and pressing the OK button are separate paths that meet in onRenamePlayer: the field
 * passes itself as the argument, the button goes through renameFromField. Storing the name and
 * closing are independent; the close callback hangs on dismiss alone and so runs after a cancel as
 * well.
 */
#include "game/ui/RenamePlayerPopup.h"

#include <cctype>

#include "engine/base/KTDirector.h"
#include "engine/text/KTTextFieldTTF.h"
#include "framework/core/Language.h"
#include "game/profile/PlayerProfile.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/TextfieldNode.h"

namespace ashvale {

RenamePlayerPopup* RenamePlayerPopup::create(kite::KTObject* target, kite::SEL_CallFunc callback)
{
    RenamePlayerPopup* popup = new RenamePlayerPopup();
    if (!popup->initPopup(target, callback)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool RenamePlayerPopup::initPopup(kite::KTObject* target, kite::SEL_CallFunc callback)
{
    closeTarget = target;
    closeCallback = callback;
    const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
    TextfieldNode* node = TextfieldNode::create(qvutil::Language::getString("T_PLAYERNAME_QUESTION"),
                                                PlayerProfile::sharedInstance()->getName(), screen.width / 2.0f, this,
                                                nullptr, nullptr, nullptr, nullptr);
    if (node == nullptr) {
        return false;
    }
    textField = node->getTextfield();
    // Set after creation because the callback's argument is the text field, which exists only once
    // the node has been made.
    node->setOnOkFunction(this, static_cast<kite::SEL_CallFuncO>(&RenamePlayerPopup::onRenamePlayer), textField);
    if (!Popup::initPopup(node, POPUP_SIZE_SMALL)) {
        return false;
    }
    okButton = addOkButton(this, static_cast<kite::SEL_CallFunc>(&RenamePlayerPopup::renameFromField));
    cancelButton = addCancelButton(nullptr, nullptr);
    linkOkAndCancel(okButton, cancelButton);
    setPopupPositionY(screen.height * 0.75f);
    return true;
}

std::string RenamePlayerPopup::trimName(const std::string& text)
{
    // Bytes go to isspace as unsigned char: a UTF-8 byte as a negative char is undefined there.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // Works on the half-open range from begin to end: "  Ann " ends with begin 2 and end 5, which
    // gives "Ann". For text of blanks alone begin runs up to end, the second loop does not start
    // and the result is empty.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

void RenamePlayerPopup::renameFromField()
{
    onRenamePlayer(textField);
}

void RenamePlayerPopup::onRenamePlayer(kite::KTObject* object)
{
    auto* field = dynamic_cast<kite::KTTextFieldTTF*>(object);
    if (field == nullptr) {
        return;
    }
    const char* typed = field->getString();
    std::string name = trimName(typed != nullptr ? typed : "");
    // A blank entry falls back to the field's placeholder instead of storing an empty name.
    if (name.empty()) {
        const char* previous = field->getPlaceHolder();
        name = previous != nullptr ? previous : "";
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setName(name);
    profile->save();
}

void RenamePlayerPopup::dismiss()
{
    Popup::dismiss();
    // Once per closing: the callback may open the next screen.
    kite::KTObject* target = closeTarget;
    kite::SEL_CallFunc callback = closeCallback;
    // Cleared before the call, so a dismiss reached from inside the callback finds nothing left to
    // run.
    closeTarget = nullptr;
    closeCallback = nullptr;
    if (target != nullptr && callback != nullptr) {
        (target->*callback)();
    }
}

} // namespace ashvale
