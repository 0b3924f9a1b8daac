#include "game/ui/SettingsPopup.h"

#include <vector>

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/hud/ControllerButtonComponent.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LanguageConfig.h"
#include "game/ui/BasicSettingsNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/VolumeSlider.h"

namespace ashvale {

SettingsPopup::~SettingsPopup()
{
    if (settingsNode != nullptr) {
        settingsNode->release();
    }
    if (changeNameButton != nullptr) {
        changeNameButton->release();
    }
}

SettingsPopup* SettingsPopup::create()
{
    SettingsPopup* popup = new SettingsPopup();
    if (!popup->initSettingsPopup()) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool SettingsPopup::initSettingsPopup()
{
    settingsNode = BasicSettingsNode::create(false);
    if (settingsNode == nullptr) {
        return false;
    }
    settingsNode->retain();
    settingsNode->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    settingsNode->setPosition(kite::KTPoint(0.0f, 25.0f));

    kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString("T_OPTIONS_CHANGENAME").c_str(),
                                                       LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(1)));
    changeNameButton = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdgeSmall", "ButtonLongBodySmall", "ButtonLongEdgeSmallSelect", "ButtonLongBodySmallSelect",
        "ButtonLongEdgeSmallPressed", "ButtonLongBodySmallPressed", label, this,
        static_cast<SEL_MenuButton>(&SettingsPopup::onChangeNameButtonClicked), kite::KTSize());
    changeNameButton->retain();
    changeNameButton->setTouchPriority(-2);
    changeNameButton->setIgnoresBlockedUI(true);
    changeNameButton->addButtonComponent(
        new ControllerButtonComponent(changeNameButton, 'a', false, 0.0f, 0.0f, false, 1.0f));
    if (settingsNode->getDolbyDigitalButton() != nullptr) {
        changeNameButton->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        changeNameButton->setPosition(kite::KTPoint(0.0f, -28.0f));
    } else {
        changeNameButton->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        changeNameButton->setPosition(kite::KTPoint(settingsNode->getContentSize().width / 2.0f, -28.0f));
    }
    settingsNode->addChild(changeNameButton);

    if (!initWithNode(settingsNode)) {
        return false;
    }

    // Focus links for the controller: down the sliders to the change-name button, across to cancel.
    const std::vector<VolumeSlider*> sliders = settingsNode->getSliders();
    cancelButton->setNextFocusLeft(sliders.front());
    for (size_t i = 0; i < sliders.size(); ++i) {
        if (i > 0) {
            sliders[i]->setNextFocusUp(sliders[i - 1]);
        }
        sliders[i]->setNextFocusDown(i + 1 < sliders.size() ? static_cast<MenuButton*>(sliders[i + 1])
                                                            : changeNameButton);
    }
    changeNameButton->setNextFocusUp(sliders.back());
    changeNameButton->setNextFocusRight(cancelButton);
    for (VolumeSlider* slider : sliders) {
        controlHandler->registerButton(slider);
    }
    controlHandler->registerButton(changeNameButton);
    controlHandler->setSelection(changeNameButton);
    return true;
}

void SettingsPopup::onChangeNameButtonClicked(MenuButton*)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    if (profile->isFirstAppStart() || profile->syncSocialName()) {
        profile->save();
    }
    renamePopup = RenamePlayerPopup::create(nullptr, nullptr);
    if (renamePopup != nullptr) {
        renamePopup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&Popup::startControlHandler),
                                           static_cast<kite::SEL_CallFunc>(&Popup::stopControlHandler));
        renamePopup->show(true);
    }
}

void SettingsPopup::fadeOutAndClose()
{
    settingsNode->setWidgetsEnabled(false);
    dismiss();
}

} // namespace ashvale
