#include "game/cloud/CloudFolderPopup.h"

#include "engine/base/KTDirector.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/text/KTTextFieldTTF.h"
#include "framework/core/Language.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/scenes/LanguageConfig.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/TextfieldNode.h"

namespace ashvale {

CloudFolderPopup* CloudFolderPopup::create(kite::KTObject* target, kite::SEL_CallFunc callback)
{
    auto* popup = new CloudFolderPopup();
    if (!popup->initPopup(target, callback)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool CloudFolderPopup::initPopup(kite::KTObject* target, kite::SEL_CallFunc callback)
{
    closeTarget = target;
    closeCallback = callback;
    const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
    const float width = screen.width / 2.0f;
    TextfieldNode* field = TextfieldNode::create(qvutil::Language::getString("T_CLOUD_FOLDER_QUESTION"),
                                                 AshvaleCloudManager::getCloudFolder(), width, this, nullptr,
                                                 nullptr, nullptr, nullptr);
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
    kite::KTNode* content = kite::KTNode::create();
    const kite::KTSize fieldSize = field->getContentSize();
    content->setContentSize(kite::KTSize(width, fieldSize.height + statusHeight));
    field->setPosition(kite::KTPoint(0.0f, statusHeight));
    statusLabel->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    statusLabel->setPosition(kite::KTPoint(width / 2.0f, statusHeight));
    content->addChild(field);
    content->addChild(statusLabel);
    if (!Popup::initPopup(content, POPUP_SIZE_SMALL)) {
        return false;
    }
    confirmButton = addButtonLeft(this, static_cast<SEL_MenuButton>(&CloudFolderPopup::onConfirmClicked),
                                  "IconConfirm");
    cancelButton = addCancelButton(nullptr, nullptr);
    linkOkAndCancel(confirmButton, cancelButton);
    setHandleBackKeyLikeCancel(true);
    setPopupPositionY(screen.height * 0.75f);
    return true;
}

std::string CloudFolderPopup::typedFolder(const char* text)
{
    return RenamePlayerPopup::trimName(text != nullptr ? text : "");
}

void CloudFolderPopup::onConfirmClicked(MenuButton*)
{
    if (!AshvaleCloudManager::useCloudFolder(typedFolder(textField->getString()))) {
        statusLabel->setString(qvutil::Language::getString("T_CLOUD_FOLDER_NOT_WRITABLE").c_str());
        return;
    }
    dismiss();
}

void CloudFolderPopup::dismiss()
{
    Popup::dismiss();
    kite::KTObject* target = closeTarget;
    kite::SEL_CallFunc callback = closeCallback;
    closeTarget = nullptr;
    closeCallback = nullptr;
    if (target != nullptr && callback != nullptr) {
        (target->*callback)();
    }
}

} // namespace ashvale
