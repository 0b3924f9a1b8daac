/*
 * Asks for a folder in a small popup with a text field, a status line and two buttons. Confirming
 * trims the text and hands it to the chooser: if it accepts, the popup is dismissed, and if it
 * refuses, the refusal text appears and the popup stays open for another try. The caller's target
 * is retained during setup and released in dismiss() after its callback, or in the destructor if
 * dismiss() never ran.
 */
#include "game/ui/FolderPopup.h"

#include <algorithm>
#include <utility>

#include "engine/base/KTDirector.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/text/KTTextFieldTTF.h"
#include "framework/core/Language.h"
#include "game/scenes/LanguageConfig.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/TextfieldNode.h"

namespace ashvale {

// When setup fails, the delete also runs the destructor, which gives back the target that
// initPopup() may already have retained.
FolderPopup* FolderPopup::create(const std::string& questionKey, const std::string& refusalKey,
                                 const std::string& folder, Chooser chooser, kite::KTObject* target,
                                 kite::SEL_CallFunc callback)
{
    auto* popup = new FolderPopup();
    if (!popup->initPopup(questionKey, refusalKey, folder, std::move(chooser), target, callback)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool FolderPopup::initPopup(const std::string& questionKey, const std::string& refusal, const std::string& folder,
                            Chooser folderChooser, kite::KTObject* target, kite::SEL_CallFunc callback)
{
    chooser = std::move(folderChooser);
    refusalKey = refusal;
    // Held until the popup has closed: the one that opened it may be closed and freed meanwhile.
    closeTarget = target;
    // A null target is allowed; then there is nothing to hold and no callback runs on closing.
    if (closeTarget != nullptr) {
        closeTarget->retain();
    }
    closeCallback = callback;
    const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
    const float width = screen.width / 2.0f;
    TextfieldNode* field = TextfieldNode::create(qvutil::Language::getString(questionKey), folder, width, this,
                                                 nullptr, nullptr, nullptr, nullptr);
    statusLabel = kite::KTLabelTTF::create("", LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                           float(LanguageConfig::getFontSize(0)), kite::KTSize(width, 0.0f),
                                           kite::kKTTextAlignmentCenter);
    if (field == nullptr || statusLabel == nullptr) {
        return false;
    }
    textField = field->getTextfield();
    textField->setMaxCharSize(kMaxPathCharacters);
    statusLabel->setColor(kite::ktColor3B{160, 30, 20});

    // The answer to a folder that cannot be written goes under the field.
    const float statusHeight = float(LanguageConfig::getFontSize(0)) * 2.5f;
    // The status strip lies at the bottom and the field above it. With a font size of 20 the strip
    // is 50 high, the field starts at y 50, and the label hangs down from that same height by its
    // top edge.
    kite::KTNode* content = kite::KTNode::create();
    const kite::KTSize fieldSize = field->getContentSize();
    content->setContentSize(kite::KTSize(width, fieldSize.height + statusHeight));
    field->setPosition(kite::KTPoint(0.0f, statusHeight));
    statusLabel->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    statusLabel->setPosition(kite::KTPoint(width / 2.0f, statusHeight));
    content->addChild(field);
    content->addChild(statusLabel);
    // The qualified name is needed because this class's own initPopup(), with other parameters,
    // hides the base one.
    if (!Popup::initPopup(content, POPUP_SIZE_SMALL)) {
        return false;
    }
    confirmButton = addButtonLeft(this, static_cast<SEL_MenuButton>(&FolderPopup::onConfirmClicked),
                                  "IconConfirm");
    cancelButton = addCancelButton(nullptr, nullptr);
    linkOkAndCancel(confirmButton, cancelButton);
    setHandleBackKeyLikeCancel(true);
    // High, clear of where an on-screen keyboard opens, but whole: a long question makes it tall.
    setPopupPositionY(std::min(screen.height * 0.75f, screen.height - float(getFrameHeight()) / 2.0f));
    return true;
}

// A null text counts as empty, so the chooser is always given a real string, though possibly an
// empty one that it has to judge itself.
std::string FolderPopup::typedFolder(const char* text)
{
    return RenamePlayerPopup::trimName(text != nullptr ? text : "");
}

void FolderPopup::onConfirmClicked(MenuButton*)
{
    // A missing chooser counts as a refusal; testing it first avoids calling an empty one.
    if (!chooser || !chooser(typedFolder(textField->getString()))) {
        statusLabel->setString(qvutil::Language::getString(refusalKey).c_str());
        return;
    }
    dismiss();
}

void FolderPopup::dismiss()
{
    Popup::dismiss();
    // Target and callback move to locals and the members are cleared before the call, so a
    // dismiss() from inside the callback neither calls nor releases a second time. The release
    // comes last to keep the target alive while its callback runs.
    kite::KTObject* target = closeTarget;
    kite::SEL_CallFunc callback = closeCallback;
    closeTarget = nullptr;
    closeCallback = nullptr;
    if (target != nullptr && callback != nullptr) {
        (target->*callback)();
    }
    if (target != nullptr) {
        target->release();
    }
}

FolderPopup::~FolderPopup()
{
    // Still set only if dismiss() has not taken it over, for example after a failed setup; the
    // callback is not run here.
    if (closeTarget != nullptr) {
        closeTarget->release();
    }
}

} // namespace ashvale
